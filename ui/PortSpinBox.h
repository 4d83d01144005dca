// PortSpinBox: the HTTP port field. Its text is always the port it stands for: an emptied
// field stays empty when it loses the focus (a plain spin box would put its old value back
// while the page still had to say that no port was given), and port 0 shows as empty.
#pragma once

#include <QSpinBox>

class PortSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit PortSpinBox(QWidget *parent = nullptr);

    // The port as the field shows it; empty when it shows none.
    QString shownPort() const { return cleanText(); }

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
};
