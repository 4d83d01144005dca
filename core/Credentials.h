// Credentials: the user name and password a camera command carries.
#pragma once

#include <string>

struct Credentials {
    std::string user;
    std::string password;

    bool operator==(const Credentials &) const = default;
};
