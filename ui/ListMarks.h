// ListMarks: the device list as the view shows it, with cameras the PC cannot reach marked on
// their IP cell (colour, icon and the reason as tooltip) and the column captions in the window's
// language. The list model itself stays plain and has no words of its own.
#pragma once

#include "core/DeviceListModel.h"
#include "core/LocalAdapters.h"
#include "search/Language.h"
#include "search/Reachability.h"

#include <QIdentityProxyModel>
#include <QString>

#include <array>
#include <vector>

class ListMarks : public QIdentityProxyModel {
    Q_OBJECT
public:
    // Captions and marks start in the start language.
    explicit ListMarks(const DeviceListModel &list, QObject *parent = nullptr);

    void setAdapters(std::vector<LocalAdapter> adapters);
    void setLanguage(Language language);

    // The hint of the entry in row, or of a record as listed now.
    ReachabilityHint hintAt(int row) const;
    ReachabilityHint hintOf(const DeviceRecord &record) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const std::vector<ReachabilityHint> &hints() const;
    void changed();

    const DeviceListModel *m_list;
    std::vector<LocalAdapter> m_adapters;
    Language m_language = kStartLanguage;
    std::array<QString, DeviceListModel::ColumnCount> m_captions;
    // Every row's hint, worked out once per change of the list rather than once per cell.
    mutable std::vector<ReachabilityHint> m_hints;
    mutable bool m_stale = true;
};
