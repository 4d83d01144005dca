#include "search/SearchSession.h"

#include "protocols/uSearchR3.h"
#include "protocols/uSearchR6.h"
#include "protocols/uSearchV.h"
#include "protocols/uSearchV3.h"
#include "search/CameraOperations.h"

#include <QNetworkProxy>
#include <QUdpSocket>
#include <QUuid>

SearchSession::SearchSession(QObject *parent, SessionPorts ports)
    : QObject(parent), m_ports(ports), m_list(new DeviceListModel(this)),
      m_operations(new CameraOperations(m_list, this))
{
    // Registry form of a fresh GUID without its braces: 36 upper-case characters.
    m_clientId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &SearchSession::tick);
}

SearchSession::~SearchSession()
{
    shutdown();
}

QUdpSocket *SearchSession::openSocket(const char *family, quint16 port, bool shared)
{
    auto *socket = new QUdpSocket(this);
    socket->setProxy(QNetworkProxy::NoProxy);
    const auto mode = shared ? QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint
                             : QUdpSocket::DontShareAddress;
    if (!socket->bind(QHostAddress::AnyIPv4, port, mode)) {
        m_errors << QStringLiteral("%1: cannot bind UDP port %2: %3")
                        .arg(QLatin1String(family))
                        .arg(port)
                        .arg(socket->errorString());
        delete socket;
        return nullptr;
    }
    // A pass can bring back a burst of answers from many cameras at once.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kWantedReceiveBuffer);
    m_buffers << QStringLiteral("%1 %2: %3")
                     .arg(QLatin1String(family))
                     .arg(port)
                     .arg(socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt());
    return socket;
}

bool SearchSession::start()
{
    if (m_searchV || m_r3 || m_v3 || m_r6)
        return true;
    m_errors.clear();
    m_buffers.clear();

    if ((m_vSocket = openSocket("V", m_ports.v, false)))
        m_searchV = new TSearchV(m_list, kVPort, m_vSocket, this);

    m_r3Send = openSocket("R3", m_ports.r3Send, false);
    m_r3Multicast = openSocket("R3", m_ports.r3Multicast, true);
    if (m_r3Send && m_r3Multicast) {
        m_r3 = new TNewSearchR3(m_list, m_r3Multicast, m_r3Send, this);
        m_r3->setClientID(m_clientId);
    } else {
        delete m_r3Send;
        delete m_r3Multicast;
        m_r3Send = m_r3Multicast = nullptr;
    }

    if ((m_v3Socket = openSocket("V3", m_ports.v3, false)))
        m_v3 = new TSearchV3(m_list, m_v3Socket, this);

    if ((m_r6Socket = openSocket("R6", m_ports.r6, false)))
        m_r6 = new TMYSearchR6(m_list, m_r6Socket, this);

    return m_searchV || m_r3 || m_v3 || m_r6;
}

void SearchSession::searchDevices()
{
    if (m_r3)
        m_r3->FindDev();
    if (m_r6)
        m_r6->FindDev();
    if (m_searchV)
        m_searchV->FindDev();
    if (m_v3)
        m_v3->FindDev();
}

void SearchSession::tick()
{
    searchDevices();
    m_list->age();
    emit ticked(m_list->rowCount());
}

void SearchSession::find()
{
    m_list->clear();
    searchDevices();
}

void SearchSession::startTimer(int intervalMs)
{
    m_timer.start(intervalMs);
}

void SearchSession::stopTimer()
{
    m_timer.stop();
}

void SearchSession::shutdown()
{
    // Timer first, then the engines (V before the list is emptied, the others after), then
    // the sockets they were reading.
    m_timer.stop();
    delete std::exchange(m_searchV, nullptr);
    m_list->clear();
    delete std::exchange(m_r3, nullptr);
    delete std::exchange(m_r6, nullptr);
    delete std::exchange(m_v3, nullptr);
    for (QUdpSocket **socket : {&m_vSocket, &m_r3Send, &m_r3Multicast, &m_v3Socket, &m_r6Socket})
        delete std::exchange(*socket, nullptr);
}
