/*
 * Passes the device list through unchanged except in two places: the header captions, which come
 * from the language table, and the IP cell. In the IP cell, a camera whose reachability hint says
 * the PC cannot reach it gets a red foreground, a warning icon and the hint's text as its tooltip.
 * Hints for all rows are computed together by reachabilityOfList and cached. Any list signal,
 * adapter change or language change marks the cache stale and repaints the IP column, and the next
 * lookup rebuilds it.
 */
#include "ui/ListMarks.h"

#include "ui/texts/AdvancedViewTexts.h"

#include <QApplication>
#include <QBrush>
#include <QStyle>

#include <string>

ListMarks::ListMarks(const DeviceListModel &list, QObject *parent) : QIdentityProxyModel(parent), m_list(&list)
{
    // Qt's proxies take a non-const source. The list has no editing (setData, inserting and
    // removing rows all refuse), so nothing the view does through the proxy can change it.
    setSourceModel(const_cast<DeviceListModel *>(m_list));
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_list, signal, this, &ListMarks::changed);
    connect(m_list, &QAbstractItemModel::dataChanged, this, &ListMarks::changed);
    connect(m_list, &QAbstractItemModel::modelReset, this, &ListMarks::changed);
    setLanguage(m_language);
}

void ListMarks::changed()
{
    m_stale = true;
    // A camera's mark can change with any other entry (duplicates), so every IP cell repaints.
    if (rowCount() > 0)
        emit dataChanged(index(0, DeviceListModel::ColIP), index(rowCount() - 1, DeviceListModel::ColIP));
}

void ListMarks::setAdapters(std::vector<LocalAdapter> adapters)
{
    // Equal adapters leave the cache and the view alone, so re-reading them on every tick repaints
    // nothing when nothing changed.
    if (adapters == m_adapters)
        return;
    m_adapters = std::move(adapters);
    changed();
}

void ListMarks::setLanguage(Language language)
{
    m_language = language;
    const auto texts = advancedViewTexts();
    for (std::size_t column = 0; column < m_captions.size(); ++column)
        m_captions[column] = textOf(texts, "ListView." + std::to_string(column), language);
    emit headerDataChanged(Qt::Horizontal, 0, DeviceListModel::ColumnCount - 1);
    changed();
}

QVariant ListMarks::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= DeviceListModel::ColumnCount)
        return QIdentityProxyModel::headerData(section, orientation, role);
    return m_captions[static_cast<std::size_t>(section)];
}

const std::vector<ReachabilityHint> &ListMarks::hints() const
{
    // The cache is rebuilt only on the first lookup after a change, so a burst of list signals
    // costs one computation.
    if (m_stale) {
        m_hints = reachabilityOfList(*m_list, m_adapters);
        m_stale = false;
    }
    return m_hints;
}

ReachabilityHint ListMarks::hintOf(const DeviceRecord &record) const
{
    return hintAt(m_list->rowOf(record.nDevType, record.szMac));
}

ReachabilityHint ListMarks::hintAt(int row) const
{
    const std::vector<ReachabilityHint> &all = hints();
    // A negative row, or one beyond the cached hints, yields a default-constructed hint.
    if (row < 0 || static_cast<std::size_t>(row) >= all.size())
        return {};
    return all[static_cast<std::size_t>(row)];
}

QVariant ListMarks::data(const QModelIndex &index, int role) const
{
    if (index.column() != DeviceListModel::ColIP ||
        (role != Qt::ForegroundRole && role != Qt::ToolTipRole && role != Qt::DecorationRole))
        return QIdentityProxyModel::data(index, role);
    const ReachabilityHint hint = hintAt(index.row());
    // Without adapters there is nothing to compare with: no mark on every camera.
    if (hint.reachable() || hint.kind == ReachabilityHint::Kind::NoAdapter)
        return QIdentityProxyModel::data(index, role);
    switch (role) {
    case Qt::ForegroundRole:
        return QBrush(Qt::red);
    case Qt::ToolTipRole:
        return hintText(hint, m_language);
    default:
        // Only DecorationRole reaches here.
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
}
