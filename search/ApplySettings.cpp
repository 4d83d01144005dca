/*
 * Routes a settings request for a listed camera to its family's engine and turns each engine's
 * result into one ApplyResult, whose message is a single line for the user. The UDP families V, R3
 * and R6 report through fromOutcome as soon as their send returns; V3 goes through
 * CameraOperations and reports once the camera has answered. Every result passes through done,
 * which fills in the typed value of a refused address.
 */
#include "search/ApplySettings.h"

#include "protocols/uSearchR3.h"
#include "protocols/uSearchR6.h"
#include "protocols/uSearchV.h"
#include "search/CameraOperations.h"
#include "search/EditedRecord.h"
#include "search/SearchSession.h"

#include <type_traits>

Credentials defaultCredentials(std::int32_t kind)
{
    // R3 gets a preset password; every other kind an empty one.
    return {"admin", kind == KindR3 ? "korvo" : ""};
}

Credentials infoCredentials()
{
    return {"admin", "korvo"};
}

bool needsCredentials(std::int32_t kind)
{
    // R6 is left out: its modify request carries no credentials.
    return kind == KindV || kind == KindR3 || kind == KindV3;
}

std::string addressFieldLabel(std::string_view field)
{
    if (field == "szIP")
        return "IP";
    if (field == "szSubMask")
        return "Sub Mask";
    if (field == "szGateway")
        return "Gateway";
    if (field == "szDnsServer")
        return "Primary DNS";
    if (field == "szDnsServer2")
        return "Secondary DNS";
    // Names without a label come back as given, for example "Port".
    return std::string(field);
}

std::string ApplyResult::message() const
{
    switch (status) {
    case Sent:
        // For example 3 datagrams give "3 setting commands were sent".
        return datagrams == 1 ? "the setting command was sent"
                              : std::to_string(datagrams) + " setting commands were sent";
    case Accepted:
        return "the camera accepted the settings";
    case NothingToSend:
        return "nothing changed, nothing was sent";
    case BadAddress:
        return addressFieldLabel(badField) + " \"" + badValue + "\"" +
               " is not a valid address (four numbers from 0 to 255 separated by dots); "
               "nothing was sent";
    case Refused:
        // The colon and reason are added only when a reason was given.
        return "the camera did not accept the settings" + (reason.empty() ? "" : ": " + reason);
    case Failed:
        return reason.empty() ? std::string("the camera could not be reached") : reason;
    case Unavailable:
        return reason.empty() ? std::string("this camera family's search is not running") : reason;
    }
    // Reached only if status holds a value outside the enumeration.
    return {};
}

namespace {

ApplyResult fromOutcome(const SendOutcome &outcome)
{
    ApplyResult r;
    // A bad address wins over the count; an outcome that sent nothing and named no field is
    // NothingToSend.
    if (!outcome.ok()) {
        r.status = ApplyResult::BadAddress;
        r.badField = outcome.badField;
    } else if (outcome.sent == 0) {
        r.status = ApplyResult::NothingToSend;
    } else {
        r.status = ApplyResult::Sent;
        r.datagrams = outcome.sent;
    }
    return r;
}

ApplyResult unavailable(std::int32_t kind)
{
    ApplyResult r;
    r.status = ApplyResult::Unavailable;
    r.reason = "the " + std::string(familyName(kind)) + " search is not running";
    return r;
}

} // namespace

void applySettings(SearchSession &session, const TDevInfo &entry, const TDevInfo &edited,
                   const Credentials &credentials, const std::function<void(ApplyResult)> &reply)
{
    // Bad addresses are shown with what was typed.
    const auto done = [edited, reply](ApplyResult r) {
        if (r.status == ApplyResult::BadAddress)
            forEachField(edited, [&](const char *name, const auto &value) {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
                    if (r.badField == name)
                        r.badValue = value;
            });
        reply(r);
    };
    switch (edited.nDevType) {
    case KindV:
        if (!session.searchV())
            return done(unavailable(KindV));
        // V takes trimmed credentials; entry is passed only to fill the parameter this family's
        // command does not use.
        return done(fromOutcome(session.searchV()->SendSetCmd(
            trimmed(credentials.user), trimmed(credentials.password), edited, entry)));
    case KindR3:
        if (!session.r3Search())
            return done(unavailable(KindR3));
        // R3 keeps the credentials as engine state, which SetR3Params reads, so they must be set
        // first.
        session.r3Search()->setUser(credentials.user);
        session.r3Search()->setPwd(credentials.password);
        return done(fromOutcome(session.r3Search()->SetR3Params(edited, entry)));
    case KindR6: {
        if (!session.r6Search())
            return done(unavailable(KindR6));
        const TDevInfo current = entry; // the engine never gets the list's own record
        return done(fromOutcome(session.r6Search()->ModifyDevParams(current, edited)));
    }
    case KindV3:
        // An accepted change reboots the camera: the list is rebuilt from fresh answers.
        return session.operations().setV3(entry, edited, credentials,
                                          [&session, done](ApplyResult r) {
                                              // Only Accepted starts a new pass, and it starts
                                              // before done reports the result.
                                              if (r.success())
                                                  session.find();
                                              done(r);
                                          });
    default: {
        // Any other kind of camera ends here without contacting an engine.
        ApplyResult r;
        r.status = ApplyResult::Unavailable;
        r.reason = "settings of this camera family cannot be changed here";
        return done(r);
    }
    }
}
