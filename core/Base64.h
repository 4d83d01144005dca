// Base64: RFC 4648 encoding with line breaks, and the Basic credential made from it.
#pragma once

#include <string>
#include <string_view>

// RFC 4648 Base64 with a CR LF after every 76 output characters (never at the very end).
std::string base64Encode(std::string_view bytes);

// Base64 of user ":" password on one line, ready for an "Authorization: Basic " header.
std::string basicCredential(std::string_view user, std::string_view password);
