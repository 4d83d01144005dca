// SessionTestAccess: the tests' one way to change a session's list directly, standing in for
// cameras that are not there. Everything else sees the list read-only.
#pragma once

#include "core/DeviceListModel.h"
#include "search/SearchSession.h"

class SessionTestAccess {
public:
    static DeviceListModel &list(SearchSession &session) { return *session.m_list; }
};
