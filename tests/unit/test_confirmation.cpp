// Whether what a camera reports after a setting shows that the setting took.
#include "tests/unit/TestSupport.h"
#include "core/DeviceFamily.h"
#include "search/Confirmation.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Starts every case from one fixed address and port on a sample camera of the given kind, so each
// edit below is a real change from these values.
DeviceRecord camera(std::int32_t kind)
{
    DeviceRecord d = sampleCamera(kind);
    d.szIP = "192.168.77.11";
    d.Port = 81;
    return d;
}

// askedFields gives the changed fields that a camera of the kind will report back, leaving out
// those named in notCarried. A field that changed but is not reported is not awaited: the DNS
// mode, the address once the mode turns to DHCP, and the address mode on V3.
TEST(Confirmation, TheValuesAskedForAreThoseChangedThatTheCameraReports)
{
    struct Case {
        const char *what;
        std::int32_t kind;
        std::function<void(DeviceRecord &)> edit;
        std::vector<std::string> notCarried;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"address and port", KindR3, [](DeviceRecord &r) { r.szIP = "192.168.77.61"; r.Port = 82; }, {}, {"szIP", "Port"}},
        {"what the command left out is not awaited", KindV, [](DeviceRecord &r) { r.szIP = "10.0.0.5"; r.szName = "x"; },
         {"szName"}, {"szIP"}},
        {"the DNS mode is not reported", KindR6, [](DeviceRecord &r) { r.bDnsServerAuto = true; }, {}, {}},
        {"to DHCP: the server picks the address", KindR3,
         [](DeviceRecord &r) { r.IpAss = 1; r.szIP = "192.168.77.99"; }, {}, {"IpAss"}},
        {"V3 reports no address mode", KindV3, [](DeviceRecord &r) { r.IpAss = 1; r.szGateway = "192.168.77.254"; },
         {}, {"szGateway"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DeviceRecord before = camera(c.kind);
        DeviceRecord edited = before;
        c.edit(edited);
        // Whole vectors are compared, so the order counts as well: szIP comes before Port.
        EXPECT_EQ(askedFields(before, edited, c.notCarried), c.asked);
    }
}

// compareReported checks only the asked fields of what the camera reported. All new values seen
// gives Confirmed and all old values seen gives NotApplied. Anything else gives PartlyApplied,
// with the asked fields not yet seen joined by commas in value.
TEST(Confirmation, WhatTheCameraReportsDecides)
{
    const DeviceRecord before = camera(KindR3);
    DeviceRecord edited = before;
    edited.szIP = "192.168.77.61";
    edited.Port = 82;
    const std::vector<std::string> asked = askedFields(before, edited, {});

    DeviceRecord took = edited;
    took.szVersion = "V5.1.3"; // what was not asked for may change freely
    DeviceRecord half = before;
    half.Port = 82;
    DeviceRecord other = before;
    other.szIP = "192.168.77.62"; // neither old nor asked: not applied as asked

    struct Case {
        const char *what;
        DeviceRecord seen;
        OutcomeCode code;
        std::string value;
        std::vector<std::string> differing;
    };
    // In "another address" Port also keeps its old value, so both szIP and Port are listed, in
    // asked order.
    const Case cases[] = {
        {"every value taken", took, OutcomeCode::Confirmed, "", {}},
        {"old values still", before, OutcomeCode::NotApplied, "", {}},
        {"the port only", half, OutcomeCode::PartlyApplied, "szIP", {"szIP"}},
        {"another address", other, OutcomeCode::PartlyApplied, "szIP,Port", {"szIP", "Port"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = compareReported(before, edited, c.seen, asked);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.value, c.value);
        EXPECT_EQ(differingFields(o), c.differing);
    }
}

} // namespace
