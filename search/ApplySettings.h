#pragma once

#include "core/uPublic.h"

#include <functional>
#include <string>

class SearchSession;

// The user name and password a camera command carries, as the user gave them.
struct Credentials {
    std::string user;
    std::string password;
};

// The credentials a camera of kind is asked with by default ("admin"; R3 also has a preset
// password), and whether the family needs credentials at all.
Credentials defaultCredentials(std::int32_t kind);
bool needsCredentials(std::int32_t kind);
// The information query asks with "admin" and a preset password for every family.
Credentials infoCredentials();

struct ApplyResult {
    enum Status {
        Sent,         // the family's command went out (UDP families: no answer is read)
        Accepted,     // the camera answered that it took the settings (V3)
        NothingToSend,
        BadAddress,   // badField names the address that stopped it; nothing was sent
        Refused,      // the camera answered but did not take the settings
        Failed,       // no connection, time-out, HTTP error: reason says which
        Unavailable,  // the family's engine is not running (its socket could not be bound)
    };
    Status status = NothingToSend;
    int datagrams = 0;
    std::string badField;
    std::string badValue;
    std::string reason;

    // Success in the sense of the settings page: the list is rebuilt afterwards.
    bool success() const { return status == Accepted; }
    // One line for the user.
    std::string message() const;
};

// The settings page's name for an address field of the record ("IP", "Gateway", ...).
std::string addressFieldLabel(std::string_view field);

// Runs the family's setting operation for the entry: V gets the trimmed credentials, R3 and V3
// the credentials as given, R6 a copy of the entry's record and no credentials. done is called
// once with the result: at once for the UDP families, when the camera has answered for V3 (an
// accepted V3 change empties the list and starts a pass first).
void applySettings(SearchSession &session, const TDevInfo &entry, const TDevInfo &edited,
                   const Credentials &credentials, const std::function<void(ApplyResult)> &done);
