#pragma once
// The system-message dialog: one notice with a "Don't show this message
// again" box; OK or, when the caller asks, Cancel.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr);

    QLabel* panMSG;
    QPushButton* OKButton;
    QPushButton* cmdCancel;
    QCheckBox* Check1;
    QLabel* Image1;

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OKButton_Click();
    void cmdCancel_Click();
};
