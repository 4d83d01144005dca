// What a setting operation reports before anything reaches the network: addresses refused
// (only the second DNS server may be empty), values a family cannot carry, failed sends.
#include "tests/unit/TestSupport.h"
#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"
#include "protocols/CameraEngine.h"
#include "protocols/R3Codec.h"
#include "protocols/R6Codec.h"
#include "protocols/V3Engine.h"
#include "protocols/VCodec.h"
#include "protocols/VEngine.h"

#include <QSignalSpy>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>

namespace {

DeviceRecord camera(std::int32_t kind)
{
    return sampleCamera(kind);
}

using Edit = std::function<void(DeviceRecord &)>;

// The field each family's encoder refuses for an edit ("" when it builds the command).
std::string refusedBy(std::int32_t kind, const Edit &edit)
{
    const DeviceRecord current = camera(kind);
    DeviceRecord edited = current;
    edit(edited);
    switch (kind) {
    case KindV:
        return badFieldOf(encodeVSetting(edited, {"admin", ""}));
    case KindR3:
        return badFieldOf(r3SettingCommands(current, edited, "ID", {"admin", "korvo"}));
    case KindR6:
        return badFieldOf(encodeR6Modify(current, edited));
    default:
        return "?";
    }
}

TEST(ApplyRules, EmptyAddressesAreRefusedButTheSecondDns)
{
    struct Case {
        const char *name;
        Edit edit;
        const char *v, *r3, *r6; // the refused field per family
    };
    const Case cases[] = {
        {"empty IP", [](DeviceRecord &d) { d.szIP.clear(); }, "szIP", "szIP", "szIP"},
        {"empty mask", [](DeviceRecord &d) { d.szSubMask.clear(); }, "szSubMask", "szSubMask",
         "szSubMask"},
        {"empty gateway", [](DeviceRecord &d) { d.szGateway.clear(); }, "szGateway", "szGateway",
         "szGateway"},
        {"empty first DNS", [](DeviceRecord &d) { d.szDnsServer.clear(); }, "szDnsServer",
         "szDnsServer", "szDnsServer"},
        // V's command has no second DNS server at all.
        {"empty second DNS", [](DeviceRecord &d) { d.szDnsServer2.clear(); }, "", "", ""},
        {"bad second DNS", [](DeviceRecord &d) { d.szDnsServer2 = "8.8.8"; }, "", "szDnsServer2",
         "szDnsServer2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusedBy(KindV, c.edit), c.v);
        EXPECT_EQ(refusedBy(KindR3, c.edit), c.r3);
        EXPECT_EQ(refusedBy(KindR6, c.edit), c.r6);
    }
}

// Runs an engine's apply and returns the outcome it emitted (synchronously, for the checks
// that finish before anything is sent).
Outcome applied(CameraEngine &engine, const DeviceRecord &current, const DeviceRecord &edited)
{
    QSignalSpy spy(&engine, &CameraEngine::applyFinished);
    engine.apply(current, edited, {"admin", ""});
    EXPECT_EQ(spy.count(), 1);
    return spy.isEmpty() ? Outcome{} : spy[0][0].value<Outcome>();
}

TEST(ApplyRules, V3ReportsWhatItsRequestCannotCarryAndSendsNothingForIt)
{
    DeviceListModel list;
    QUdpSocket socket; // never bound: nothing below sends
    V3Engine engine(&list, &socket, nullptr); // nor asks the camera's web interface
    const DeviceRecord current = camera(KindV3);

    struct Case {
        const char *name;
        Edit edit;
        OutcomeCode code;
        std::vector<std::string> notCarried;
        std::string field;
    };
    const Case cases[] = {
        {"name only", [](DeviceRecord &d) { d.szName = "new"; }, OutcomeCode::NothingToChange,
         {"szName"}, ""},
        {"network type and DNS mode",
         [](DeviceRecord &d) {
             d.IpAss = 1;
             d.bDnsServerAuto = true;
         },
         OutcomeCode::NothingToChange, {"bDnsServerAuto", "IpAss"}, ""},
        {"empty IP", [](DeviceRecord &d) { d.szIP.clear(); }, OutcomeCode::BadField, {}, "szIP"},
        {"empty gateway with a new name",
         [](DeviceRecord &d) {
             d.szGateway.clear();
             d.szName = "x";
         },
         OutcomeCode::BadField, {"szName"}, "szGateway"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRecord edited = current;
        c.edit(edited);
        const Outcome out = applied(engine, current, edited);
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(out.notCarried, c.notCarried);
        EXPECT_EQ(out.field, c.field);
        EXPECT_EQ(out.kind, KindV3);
    }

    // A camera whose own address is not an address cannot be asked, even for a sound new one.
    DeviceRecord broken = current;
    broken.szIP = "192.168.1.10/x";
    EXPECT_EQ(applied(engine, broken, current).code, OutcomeCode::BadCameraAddress);
}

TEST(ApplyRules, VNamesTheValuesItsCommandLeavesOut)
{
    DeviceListModel list;
    QUdpSocket socket;
    VEngine engine(&list, &socket);
    const DeviceRecord current = camera(KindV);
    DeviceRecord edited = current;
    edited.szName = "new";
    edited.szDnsServer2 = "1.1.1.1";
    edited.IpAss = 2;
    edited.bDnsServerAuto = true;
    edited.szGateway = "1.2.3"; // refused, so nothing is sent by this test
    const Outcome out = applied(engine, current, edited);
    EXPECT_EQ(out.code, OutcomeCode::BadField);
    EXPECT_EQ(out.notCarried,
              (std::vector<std::string>{"szName", "bDnsServerAuto", "szDnsServer2", "IpAss"}));
}

// An engine whose socket refuses every datagram.
class RefusingEngine : public CameraEngine {
public:
    RefusingEngine(DeviceListModel *list, int acceptBeforeFailing)
        : CameraEngine(KindR3, list), m_accept(acceptBeforeFailing)
    {
    }
    void sendDiscovery(const SendInterfaces &) override {}
    void apply(const DeviceRecord &, const DeviceRecord &, const Credentials &) override
    {
        SettingCommands commands;
        commands.datagrams = {QByteArray("one"), QByteArray("two"), QByteArray("three")};
        finishUdpSetting(commands, m_socket, [this](const QByteArray &) { return m_accept-- > 0; });
    }

private:
    bool handleDatagram(QByteArrayView, const Arrival &) override { return false; }
    QUdpSocket m_socket;
    int m_accept;
};

TEST(ApplyRules, AFailedSendIsAFailureNeverSent)
{
    DeviceListModel list;
    for (int accepted : {0, 2, 3}) {
        SCOPED_TRACE(accepted);
        RefusingEngine engine(&list, accepted);
        const Outcome out = applied(engine, camera(KindR3), camera(KindR3));
        EXPECT_EQ(out.code, accepted == 3 ? OutcomeCode::Sent : OutcomeCode::SendFailed);
        EXPECT_EQ(out.succeeded(), accepted == 3);
        EXPECT_EQ(out.count, accepted);
    }
}

} // namespace
