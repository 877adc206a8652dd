#pragma once
// The one conversion of the plain layers' UTF-8 texts into Qt strings.

#include <QString>
#include <string_view>

namespace fenrola {

inline QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace fenrola
