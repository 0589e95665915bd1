#pragma once
// frmInfo of the server program: address, port, logged-on count, key set and
// version, with the connection and transfer lamps.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace lmserver {

class frmLMServer;

// The information text's four lines (address, port, logged-on count, key set).
QString InfoText(const QString& address, int port, int loggedOn, const QString& codeSet);
// "###." major, "00." minor, "000" revision: 2.0 revision 3 gives "2.00.003".
QString VersionText(int major, int minor, int revision);

class frmInfo : public QWidget {
    Q_OBJECT
public:
    explicit frmInfo(frmLMServer& server, QWidget* parent = nullptr);
    ~frmInfo() override;

    void UpdateInfo();
    // The information text as last put into txtInfo.
    const QString& shownText() const { return m_shown; }

    QPlainTextEdit* txtInfo;
    QPushButton* OKButton;
    QLabel* labConnect;
    QLabel* labTrans;
    QLabel* labVer;
    QLabel* Image1;
    QLabel* Label1;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    static void Lamp(QLabel* lamp, bool green);
    frmLMServer& m_server;
    QString m_shown;
};

} // namespace lmserver
