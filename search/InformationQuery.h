// InformationQuery: "Get Information" over a camera's web interface: the P2P UID of V, R3 and
// V3 cameras, and for V3 also version, device id and Wi-Fi MAC. What it reads is stored in the
// entry's record (when the entry is still listed) as soon as it is read.
#pragma once

#include "core/Credentials.h"
#include "core/DeviceListModel.h"
#include "core/DeviceRecord.h"
#include "core/Outcome.h"

#include <QObject>

#include <functional>
#include <string>

class HttpGetter;
class RawExchange;

class InformationQuery : public QObject {
    Q_OBJECT
public:
    // http belongs to the owner; the raw connection is this query's own.
    InformationQuery(DeviceListModel *list, HttpGetter *http, QObject *parent = nullptr);

    // Starts the query for entry (a copy of the listed record); finished follows once. The
    // owner runs one query at a time.
    void start(const DeviceRecord &entry, const Credentials &credentials);
    // Drops the query under way without finishing it.
    void abort();

signals:
    // record holds what was read (as far as it got).
    void finished(const Outcome &outcome, const DeviceRecord &record);

private:
    void queryV3(const Credentials &c);
    void queryR3(const Credentials &c);
    void queryV(const Credentials &c);
    // Stores changed fields in the result and in the listed entry, if it is still listed.
    void store(const std::function<void(DeviceRecord &)> &change);
    void finish(Outcome outcome);

    DeviceListModel *m_list;
    HttpGetter *m_http;
    RawExchange *m_raw;
    DeviceRecord m_result;
    bool m_running = false;
};
