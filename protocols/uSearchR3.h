#pragma once

#include "core/ByteFields.h"
#include "core/uPublic.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

#include <set>

class QUdpSocket;

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// R3 family: "HDS/1.0" text messages over UDP multicast.
inline constexpr const char *kR3Group = "239.255.255.250";
inline constexpr quint16 kR3GroupPort = 8002;
inline constexpr quint16 kR3LocalPort = 10113;

QByteArray encodeR3Search(std::string_view clientId);

// Value of item key in an answer: from the first occurrence of key, the text after the next
// '=' up to the next CR, at most 256 characters. Empty when key does not occur.
std::string r3ItemValue(std::string_view text, std::string_view key);

// A discovery answer for clientId; nothing for anything else.
std::optional<TDevInfo> decodeR3Answer(QByteArrayView datagram, std::string_view clientId);

// One "CMD * HDS/1.0" command. Content-Length counts countedBody only; trailer follows it.
QByteArray encodeR3Command(int cseq, std::string_view clientId, std::string_view user,
                           std::string_view pwd, std::string_view deviceId,
                           std::string_view countedBody, std::string_view trailer = {});

QByteArray encodeR3NetworkCmd(const TDevInfo &n, std::string_view clientId, std::string_view user,
                              std::string_view pwd);
QByteArray encodeR3HttpPortCmd(const TDevInfo &n, std::string_view clientId, std::string_view user,
                               std::string_view pwd);
QByteArray encodeR3NameCmd(std::string_view clientId, std::string_view user, std::string_view pwd,
                           std::string_view deviceId, std::string_view name);
QByteArray encodeR3DdnsCmd(const TDevInfo &n, std::string_view clientId);

// The commands that move a camera from oldInfo to newInfo, in sending order (CSeq 2, 3, 4, 5);
// empty when nothing changed. When the network command is due and one of its addresses is not
// a dotted address (empty ones pass), badField names it and no command is given.
struct R3Commands {
    std::vector<QByteArray> commands;
    std::string badField;
};
R3Commands r3SettingCommands(const TDevInfo &newInfo, const TDevInfo &oldInfo,
                                          std::string_view clientId, std::string_view user,
                                          std::string_view pwd);

// The R3 engine: sends requests from r3search to the group and reads the answers that arrive on
// the multicast socket, which it joins to the group on every multicast interface.
class TNewSearchR3 : public QObject {
    Q_OBJECT
public:
    // Both sockets are bound by the owner and not owned here.
    TNewSearchR3(DeviceListModel *listview, QUdpSocket *multicast, QUdpSocket *r3search,
                 QObject *parent = nullptr);

    // Answers that do not echo this identifier are ignored.
    void setClientID(std::string id) { FClientID = std::move(id); }
    const std::string &ClientID() const { return FClientID; }
    void setUser(std::string user) { FUser = std::move(user); }
    void setPwd(std::string pwd) { FPwd = std::move(pwd); }

    void FindDev();

    // Sends the commands for the groups of settings that differ between the two records, with
    // the stored user and password; nothing when an address it would carry is not valid.
    SendOutcome SetR3Params(const TDevInfo &newdevinfo, const TDevInfo &olddevinfo);
    // Sends the device-name command alone.
    void SetDevName(std::string_view devname, std::string_view name);

private:
    void OnReadData();

    DeviceListModel *Flistview;
    QUdpSocket *FMultiCast;
    QUdpSocket *FR3Search;
    std::string FClientID;
    std::string FUser;
    std::string FPwd;
    std::set<int> FJoined;
};
