#pragma once
// History addresses in every form a password may take, for the tests that every text naming a
// server keeps it unseen. Each password is made of the pieces in kSecretPieces, so that any part
// of it that shows is found.

#include <array>
#include <string>

namespace fenrola::test_support {

inline constexpr std::array<const char*, 3> kSecretPieces = {"Xq7k", "Zr9w", "Vw3j"};

struct SecretAddress {
    const char* form;     // what the case shows
    const char* address;  // as typed
};

inline constexpr SecretAddress kSecretAddresses[] = {
    {"URL password", "postgresql://bench:Xq7kZr9wVw3j@db.example/workshop"},
    {"URL password with /", "postgresql://bench:Xq7k/Zr9w/Vw3j@db.example/workshop"},
    {"URL password with @", "postgresql://bench:Xq7k@Zr9w@Vw3j@db.example:5433/workshop"},
    {"URL password with / and ?", "postgres://bench:Xq7k/Zr9w?Vw3j@db.example/workshop"},
    {"URL password, bad port", "postgresql://bench:Xq7kZr9wVw3j@db.example:99999/workshop"},
    {"password parameter", "postgresql://bench@db.example/workshop?password=Xq7kZr9wVw3j"},
    {"password parameter with & and @",
     "postgresql://db.example/workshop?sslmode=require&password=Xq7k&Zr9w@Vw3j"},
    {"key=value", "host=db.example password=Xq7kZr9wVw3j dbname=workshop"},
    {"key=value, quoted", "host=db.example password='Xq7k Zr9w\\' Vw3j' dbname=workshop"},
    {"key=value, spaced, last", "host=db.example dbname=workshop PASSWORD = Xq7kZr9wVw3j"},
    {"another scheme", "mysql://bench:Xq7k/Zr9w@Vw3j@db.example/workshop"},
};

// The first piece of a password found in `text`; empty when none is.
inline std::string SecretIn(const std::string& text) {
    for (const char* piece : kSecretPieces)
        if (text.find(piece) != std::string::npos) return piece;
    return {};
}

}  // namespace fenrola::test_support
