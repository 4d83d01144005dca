#pragma once

#include "core/uPublic.h"
#include "search/ApplySettings.h"

#include <QObject>

#include <functional>
#include <string>

class HttpGetter;
class RawExchange;

// What "Get Information" found: the record as updated, or why it failed. A camera that reports
// a failed status still gives the UID of its first answer (then warning says so).
struct InfoResult {
    bool ok = false;
    std::string reason;
    std::string warning;
    TDevInfo record;
};

// The operations that travel over a camera's web interface: V3 settings with the reboot that
// makes them take effect, and the identity query of V3, R3 and V cameras. One exchange at a
// time; each step has the client's time-outs.
class CameraOperations : public QObject {
    Q_OBJECT
public:
    explicit CameraOperations(DeviceListModel *list, QObject *parent = nullptr);
    ~CameraOperations() override;

    bool busy() const { return m_busy; }

    // Sends the V3 settings request to the entry's current address and, when the camera answers
    // "ok", the reboot request. done gets Accepted, Refused, NothingToSend, BadAddress or Failed.
    void setV3(const TDevInfo &entry, const TDevInfo &edited, const Credentials &credentials,
               std::function<void(ApplyResult)> done);

    // Reads the P2P UID (and for V3 version, device id and Wi-Fi MAC) into the entry's record.
    void queryInformation(const TDevInfo &entry, const Credentials &credentials,
                          std::function<void(InfoResult)> done);

private:
    void infoV3(const TDevInfo &entry, const Credentials &c);
    void infoR3(const TDevInfo &entry, const Credentials &c);
    void infoV(const TDevInfo &entry, const Credentials &c);
    // Stores changed fields in the listed entry (if it is still listed) and in the result.
    void store(const TDevInfo &entry, const std::function<void(TDevInfo &)> &change);
    void finishInfo(bool ok, std::string reason = {}, std::string warning = {});

    DeviceListModel *m_list;
    HttpGetter *m_http;
    RawExchange *m_raw;
    bool m_busy = false;
    TDevInfo m_result;
    std::function<void(InfoResult)> m_infoDone;
};
