/*
 * Empty text and port 0 map to each other, so an emptied field validates and stays empty.
 */
#include "ui/PortSpinBox.h"

PortSpinBox::PortSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setRange(0, 65535);
}

QValidator::State PortSpinBox::validate(QString &input, int &pos) const
{
    // Blanks alone count as empty too; any other text gets the spin box's usual checks.
    if (input.trimmed().isEmpty())
        return QValidator::Acceptable;
    return QSpinBox::validate(input, pos);
}

int PortSpinBox::valueFromText(const QString &text) const
{
    return text.trimmed().isEmpty() ? 0 : QSpinBox::valueFromText(text);
}

QString PortSpinBox::textFromValue(int value) const
{
    return value == 0 ? QString() : QSpinBox::textFromValue(value);
}
