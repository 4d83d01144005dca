/*
 * Puts a language-table caption on a label, button, group box or tab page, and gives the control,
 * plus a label's buddy field, an accessible name taken from that caption.
 */
#include "ui/Captions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

void applyCaption(QWidget *control, const QString &caption)
{
    if (!control)
        return;
    // The spoken name drops accelerator ampersands and outer spaces, so "&Find " becomes "Find".
    const QString name = QString(caption).remove(QLatin1Char('&')).trimmed();
    if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(caption);
        if (QWidget *buddy = label->buddy())
            buddy->setAccessibleName(name);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(caption);
    } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
        group->setTitle(caption);
    } else if (QWidget *stack = control->parentWidget()) {
        // A page of a tab widget sits in its stack.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setTabText(tabs->indexOf(control), caption);
    }
    control->setAccessibleName(name);
}
