// Outcome: what an operation on a camera came to, as a code with its arguments. Texts for the
// user are made from it by the presenter (command line or window), in the user's language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class OutcomeCode {
    Sent,               // count: datagrams that went out (UDP families: no answer is read)
    Accepted,           // the camera answered that it took the settings
    InformationRead,    // the information query read what it asks for
    NothingToChange,    // the edited values equal the camera's: nothing was sent
    BadField,           // field (a record field name) and value: refused before sending
    BadCameraAddress,   // value: the camera's own address, which a request cannot go to
    BadCameraField,     // field and value: the camera's own value, which it cannot be sent back
    CameraRefused,      // the camera answered but did not take the settings
    CredentialsRefused, // the camera refused the user name or password
    HttpStatus,         // count: the HTTP status of an answer that ends the operation
    NoConnection,       // value: host:port; detail: the system's reason, if any
    TimedOut,           // count: seconds waited
    NoAnswer,           // the camera closed the connection or sent nothing that answers
    AnswerTooLarge,     // count: the limit in bytes
    TruncatedAnswer,    // the answer ended before what was asked for
    MalformedAnswer,    // value: what is wrong with it ("no status line", "compressed (gzip)", ...)
    ValueMissing,       // field: the value the answer was expected to hold
    SendFailed,         // detail: the system's reason
    NotFound,           // the camera is no longer listed
    AmbiguousCamera,    // value: the MAC; detail: the interfaces two cameras with it answer on
    Busy,               // another camera operation is still running
    FamilyUnavailable,  // kind: the family whose search is not running
    PortUnavailable,    // kind, count: the local UDP port that could not be bound; detail: why
    Flooded,            // count: datagrams in one pass; value: the busiest sources
    ListFull,           // count: entries dropped from the full list in one pass
    ReceiveBufferSmall, // count: the receive buffer granted, in KiB; value: the remedy
    NoAnswerAtAll,      // a pass got no answer with an interface up; value: how to allow them
    // What the camera's discovery answers showed after a setting went out:
    Confirmed,          // every value asked for is reported
    NotApplied,         // the camera still reports its old values
    PartlyApplied,      // value: the record field names still differing, comma-separated
    NotSeen,            // count: seconds waited; value: the address it should have; detail:
                        // "reachable" when this PC can reach that address
};
inline constexpr OutcomeCode kLastOutcomeCode = OutcomeCode::NotSeen;

struct Outcome {
    OutcomeCode code = OutcomeCode::NothingToChange;
    std::string field;
    std::string value;
    std::string detail;
    int count = 0;
    std::int32_t kind = 0;
    // Values of the edited record the family's command cannot carry, as record field names.
    std::vector<std::string> notCarried;

    // Whether the operation did what it set out to do (nothing to change counts as done).
    bool succeeded() const
    {
        return code == OutcomeCode::Sent || code == OutcomeCode::Accepted ||
               code == OutcomeCode::InformationRead || code == OutcomeCode::NothingToChange ||
               code == OutcomeCode::Confirmed;
    }

    static Outcome of(OutcomeCode code) { return Outcome{code, {}, {}, {}, 0, 0, {}}; }
    static Outcome sent(int datagrams) { return Outcome{OutcomeCode::Sent, {}, {}, {}, datagrams, 0, {}}; }
    static Outcome badField(std::string field, std::string value)
    {
        return Outcome{OutcomeCode::BadField, std::move(field), std::move(value), {}, 0, 0, {}};
    }
    static Outcome timedOut(int seconds) { return Outcome{OutcomeCode::TimedOut, {}, {}, {}, seconds, 0, {}}; }
    static Outcome httpStatus(int status) { return Outcome{OutcomeCode::HttpStatus, {}, {}, {}, status, 0, {}}; }
    static Outcome malformed(std::string what)
    {
        return Outcome{OutcomeCode::MalformedAnswer, {}, std::move(what), {}, 0, 0, {}};
    }
    static Outcome noConnection(std::string where, std::string reason = {})
    {
        return Outcome{OutcomeCode::NoConnection, {}, std::move(where), std::move(reason), 0, 0, {}};
    }
};
