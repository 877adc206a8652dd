#pragma once
// Parameter files made for a test from another one.

#include <gtest/gtest.h>

#include <QString>
#include <fstream>
#include <initializer_list>
#include <utility>

#include "model/parameter_file.h"

namespace fenrola::testing {

// A copy of a parameter file with some image bytes set, written as the file writer writes them.
inline void WriteChanged(const QString& from, const QString& to,
                         std::initializer_list<std::pair<int, int>> changes) {
    ParameterImage image;
    std::ifstream in(from.toStdString(), std::ios::binary);
    ASSERT_TRUE(ReadParameterFile(in, image).accepted);
    for (const auto& [index, value] : changes) image[index] = static_cast<std::uint8_t>(value);
    std::ofstream out(to.toStdString(), std::ios::binary);
    WriteParameterFile(out, image, false);
}

}  // namespace fenrola::testing
