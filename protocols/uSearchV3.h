#pragma once

#include "core/uPublic.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

class QUdpSocket;

#include <optional>
#include <string>
#include <string_view>

// V3 family: a 4-byte UDP broadcast to port 8600, answered with one packed 279-byte record;
// settings travel over the camera's HTTP CGI pages.
inline constexpr quint16 kV3Port = 8600;
inline constexpr qsizetype kV3AnswerSize = 279;

QByteArray encodeV3Search();

// Any datagram longer than 6 bytes is an answer, read as far as it goes.
std::optional<TDevInfo> decodeV3Answer(QByteArrayView datagram);

// True when a field the settings page carries differs, so a settings request is worth sending.
bool v3SettingsDiffer(const TDevInfo &newDev, const TDevInfo &oldDev);

// "http://ip:port/set_network.cgi?..." to the camera's current address; query values are
// percent-encoded so any password reaches the camera intact.
std::string v3SettingsUrl(const TDevInfo &newDev, const TDevInfo &oldDev, std::string_view user,
                          std::string_view pwd);
std::string v3RebootUrl(const TDevInfo &oldDev, std::string_view user, std::string_view pwd);

// The V3 engine: broadcasts discovery from the socket it is given and lists the answers.
class TSearchV3 : public QObject {
    Q_OBJECT
public:
    TSearchV3(DeviceListModel *listview, QUdpSocket *v3search, QObject *parent = nullptr);

    void FindDev();

private:
    void OnReadData();

    QUdpSocket *v3_udpserv;
    DeviceListModel *FListview;
};
