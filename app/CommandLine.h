// CommandLine: the options of `set` and `info` read into requests, every value checked, with
// no input, output, socket or session, so each argument list has one answer that a table of
// cases can pin down. Reading the password and everything after is the commands' own.
#pragma once

#include "search/EditedRecord.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

inline constexpr int kUsageError = 2;
// The credentials dialog takes at most this many characters per field; cameras compare them
// as a whole, so a longer value is refused rather than cut.
inline constexpr int kCredentialLimit = 13;

// Why a command ends before it does anything: help was asked for (status 0, text for standard
// output as it is) or a usage error (status kUsageError, one line for standard error).
struct CommandStop {
    int status = kUsageError;
    QString text;
};

// The camera that `set` and `info` address, and how they reach it.
struct CameraTarget {
    std::int32_t kind = 0;
    QString macText;                   // as typed: tried as the list spells it, and named in messages
    std::array<std::uint8_t, 6> mac{}; // the same MAC as bytes, whatever its spelling
    int waitMs = 3000;
    std::optional<std::string> user;   // none: the preset's
    bool passwordStdin = false;
    bool json = false;

    bool operator==(const CameraTarget &) const = default;
};

struct InfoRequest {
    CameraTarget target;
    bool raw = false;

    bool operator==(const InfoRequest &) const = default;
};

struct SetRequest {
    CameraTarget target;
    // The settings page's values to change, as typed; none keeps the camera's own value.
    std::optional<std::string> name;
    std::optional<std::string> port;
    std::optional<std::string> ip;
    std::optional<std::string> mask;
    std::optional<std::string> gateway;
    std::optional<std::string> dns1;
    std::optional<std::string> dns2;
    std::optional<NetworkType> netType;
    std::optional<bool> dnsAuto;
    int confirmMs = 10000; // 60000 for V3, which restarts to apply a setting
    bool confirm = true;   // false with --no-confirm: done once sent

    bool operator==(const SetRequest &) const = default;
};

// The arguments after the command's name.
std::variant<InfoRequest, CommandStop> parseInfo(const QStringList &args);
std::variant<SetRequest, CommandStop> parseSet(const QStringList &args);

// The page as the camera shows it (page) with the request's values written over it.
PageValues pageWithChanges(const SetRequest &request, PageValues page);

// The six bytes of a MAC typed in any common spelling: hexadecimal pairs with ':', '-' or
// nothing between, any case. Nothing for anything else, blanks included.
std::optional<std::array<std::uint8_t, 6>> macFromTypedText(const QString &text);

// The usage error for a user name or password (what) longer than kCredentialLimit.
std::optional<CommandStop> credentialTooLong(const QString &command, const QString &what,
                                             const std::string &value);

// The pieces every command's parsing shares, for the commands that read their options
// themselves: parser over args with -h/--help added (a stop for help, an unknown option or a
// stray argument), and a whole number in [min, max] into value (left as it is when the option
// is not given).
std::optional<CommandStop> parseOptions(QCommandLineParser &parser, const QString &command,
                                        const QStringList &args, const QString &epilogue = {});
std::optional<CommandStop> readInt(const QCommandLineParser &parser, const QCommandLineOption &option,
                                   const QString &command, int min, int max, int &value);

// The help's closing line on exit status; failures names the causes of status 1 (none: the
// command has no status 1).
QString exitStatusText(const QString &failures = {});
