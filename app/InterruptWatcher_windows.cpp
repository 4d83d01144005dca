/*
 * Relays console control events to the live watcher: the handler, which Windows runs on a thread
 * of its own, queues the interrupted emission onto the watcher's thread.
 */
#include "app/InterruptWatcher.h"

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

namespace {

QPointer<InterruptWatcher> g_watcher;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    const int status = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : 143;
    if (InterruptWatcher *watcher = g_watcher.data()) {
        QMetaObject::invokeMethod(
            watcher, [watcher, status] { emit watcher->interrupted(status); },
            Qt::QueuedConnection);
        return TRUE;
    }
    // With no watcher, FALSE hands the event to the next handler, so the default ending applies.
    return FALSE;
}

} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent)
{
    g_watcher = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptWatcher::~InterruptWatcher()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_watcher = nullptr;
}
