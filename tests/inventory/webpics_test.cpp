// Vehicle pictures to the dealer's web site: which files go under which
// names, the paths that are refused, and the transfer to a real local FTP
// server (files arrive byte for byte, only confirmed files mark their
// vehicle, a host that stops answering ends the transfer).
#include "ftpserver.h"
#include "inventory_env.h"
#include "website_env.h"
#include "plantedpipes.h"
#include "printers.h"

#include "core/lmbas.h"
#include "inventory/ftp.h"
#include "inventory/webpics.h"
#include "platform/db/datacontrol.h"
#include "platform/settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

namespace {

using invtest::InventoryEnv;

TEST(PictureChoice, NamesAndPathsThatStayInTheirFolders)
{
    const QString data = QStringLiteral("/data");
    const QSet<QString> existing{"/data/Photos/1006.jpg", "/data/Photos/other.jpg", "/data/Photos/1009.jpg",
                                 "/data/Photos/1010.jpg"};
    const QSet<QString> notPlain{"/data/Photos/1013.jpg", "/data/Photos/linked.jpg"};
    const QList<inventory::PictureRow> rows{
        {"1006", "1006.jpg"},      // sent as it is
        {"1007", "other.jpg"},     // another file goes under the stock number
        {"1008", "missing.jpg"},   // no file: passed over
        {"1009", QVariant()},      // no picture named, though 1009.jpg exists
        {"1010", ""},              // the same
        {"1011", "../lotmark.mdb"}, // leaves Photos: refused
        {"1012", "sub/1012.jpg"},  // names another folder: refused
        {"../x", "1006.jpg"},      // the host name would leave the photos folder
        {"A\r\nDELE B", "1006.jpg"}, // a stock number that would be a command
        {"1013", "1013.jpg"},      // a link, a pipe or a folder: left out
        {"1014", "linked.jpg"},    // the same
    };
    const inventory::PictureChoice choice = inventory::PicturesToSend(data, rows, [&](const QString& p) {
        return existing.contains(p)   ? inventory::PictureFile::Plain
               : notPlain.contains(p) ? inventory::PictureFile::NotPlain
                                      : inventory::PictureFile::None;
    });
    EXPECT_EQ(choice.lstSend, QStringList({"/data/Photos/1006.jpg", "/data/Photos/other.jpg"}));
    EXPECT_EQ(choice.lstStkNum, QStringList({"1006.jpg", "1007.jpg"}));
    EXPECT_EQ(choice.refused, QStringList({"1011", "1012", "../x", "A\r\nDELE B"}));
    EXPECT_EQ(choice.leftOut, QStringList({"1013", "1014"}));
    EXPECT_EQ(inventory::LeftOutPicturesText(choice.leftOut, {"1013.jpg", "linked.jpg"}),
              "The pictures of Stock# 1013, 1014 were not sent: 1013.jpg, linked.jpg in the Photos folder are links, "
              "pipes or folders, not plain files.");
    EXPECT_EQ(inventory::HomePagePhoto(data), "/data/Photos/webcars.jpg");
}

TEST(PictureChoice, AddressesOfTheHost)
{
    struct Case {
        const char* host;
        const char* folder;
        const char* file;
        std::optional<QString> url;
    } cases[] = {
        {"ftp.example.com", "/www/photos", "1006.jpg", "ftp://ftp.example.com/%2F/www/photos/1006.jpg"},
        {"ftp.example.com", "photos", "", "ftp://ftp.example.com/photos/"},
        {"ftp.localhost:2121", "/images", "webcars.jpg", "ftp://ftp.localhost:2121/%2F/images/webcars.jpg"},
        {"ftp.example.com", "/www/photos", "A B#.jpg", "ftp://ftp.example.com/%2F/www/photos/A%20B%23.jpg"},
        {"ftp.example.com", "/www/../photos", "1.jpg", std::nullopt},
        {"ftp.example.com", "/www/photos", "../1.jpg", std::nullopt},
        {"ftp.example.com", "/www/photos", "..", std::nullopt},
        {"ftp.example.com/x", "photos", "1.jpg", std::nullopt},
        {"user@ftp.example.com", "photos", "1.jpg", std::nullopt},
        {"ftp.", "photos", "1.jpg", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inventory::FtpUrl(c.host, c.folder, c.file), c.url) << c.host << " " << c.folder << " " << c.file;
}

TEST(PictureChoice, SocketErrorTexts)
{
    EXPECT_EQ(inventory::WSAErrDescription(10061), "Connection refused");
    EXPECT_EQ(inventory::WSAErrDescription(10060), "Connection timed out");
    EXPECT_EQ(inventory::WSAErrDescription(-10000), "No Error");
    EXPECT_EQ(inventory::WSAErrDescription(42), "Unknown Error");
}

// The transfer on the sample company: pictures of retail in-stock vehicles.
class PictureTransfer : public InventoryEnv {
protected:
    void SetUp() override
    {
        InventoryEnv::SetUp();
        ASSERT_TRUE(host.isValid());
        QDir(folder.path()).mkpath("Photos");
        frmFTP::setTimeouts({2, 2, 2, 5});
        data.setDatabaseName(lmbas::MainDBPath);
        const inventory::PictureQuery q = inventory::PictureVehicles(0, true);
        data.setRecordSource(q.sql, q.params);
        data.Refresh();
        caller.panCover = &cover;
        caller.ProgressBar = &bar;
        caller.lstStkNum = &sent;
        caller.Data1 = &data;
    }
    void TearDown() override
    {
        frmFTP::setTimeouts({});
        InventoryEnv::TearDown();
    }
    // A picture whose bytes a text-mode transfer would change.
    QByteArray picture(const QString& name)
    {
        QByteArray bytes("\xFF\xD8\xFF\xE0\r\n\n\0\x1A", 9);
        bytes += name.toLatin1();
        QFile f(QDir(folder.path()).filePath("Photos/" + name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return bytes;
    }
    QByteArray arrived(const QString& name)
    {
        QFile f(QDir(host.path()).filePath("photos/" + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void send(QStringList files, QStringList remote, const QString& hostName, bool vehicles = true)
    {
        frmFTP::SendFile(files, remote, hostName, "/photos", "secret", "dealer", true, caller, vehicles);
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(remote.isEmpty());
    }
    QString photo(const QString& name) { return QDir(folder.path()).filePath("Photos/" + name); }

    QTemporaryDir host;
    lm::DataControl data;
    QLabel cover;
    QProgressBar bar;
    QStringList sent;
    frmFTP::Caller caller;
};

TEST_F(PictureTransfer, SendsConfirmedFilesAndMarksOnlyTheirVehicles)
{
    LM_REQUIRE_FTP_SERVER();
    QDir(host.path()).mkpath("photos/1008.jpg"); // a folder in the way: the host refuses that file
    invtest::LocalFtpServer server;
    ASSERT_TRUE(server.start(host.path(), "dealer", "secret")) << server.error();
    const QByteArray first = picture("1006.jpg");
    const QByteArray second = picture("other.jpg");
    picture("1008.jpg");
    lm::SaveSetting(lmbas::AppName, "Settings", "PicPause", "2.5"); // two whole seconds
    const qint64 before = clock.monotonicMs();
    QList<int> values;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) {
        if (v >= 0)
            values << v;
    });

    prompts.answer(lm::vbOK);
    send({photo("1006.jpg"), photo("other.jpg"), photo("1008.jpg")}, {"1006.jpg", "1007.jpg", "1008.jpg"},
         "localhost:" + QString::number(server.port()));

    EXPECT_EQ(arrived("1006.jpg"), first);
    EXPECT_EQ(arrived("1007.jpg"), second);
    EXPECT_EQ(sent, QStringList({"1006", "1007"}));
    EXPECT_EQ(prompts.messages(), QStringList({"Not all of your files were successfully transmitted! Please try again!"}));
    EXPECT_EQ(prompts.last().title, "Warning");
    EXPECT_EQ(vehicleField(0, "1006", "ImageSent").toInt(), -1);
    EXPECT_EQ(vehicleField(0, "1007", "ImageSent").toInt(), -1);
    EXPECT_EQ(vehicleField(0, "1008", "ImageSent").toInt(), 0);
    EXPECT_EQ(values, QList<int>({1, 2, 3, 0})); // a step a file, then back to 0
    EXPECT_GE(clock.monotonicMs() - before, 4000); // the pause between the files
    EXPECT_FALSE(cover.isHidden());
}

TEST_F(PictureTransfer, EveryFileConfirmedIsReportedAsDone)
{
    LM_REQUIRE_FTP_SERVER();
    QDir(host.path()).mkpath("photos");
    QDir(host.path()).mkpath("images");
    invtest::LocalFtpServer server;
    ASSERT_TRUE(server.start(host.path(), "dealer", "secret")) << server.error();
    picture("1006.jpg");
    picture("webcars.jpg");
    const QString address = "localhost:" + QString::number(server.port());

    prompts.answer(lm::vbOK);
    send({photo("1006.jpg")}, {"1006.jpg"}, address);
    EXPECT_EQ(prompts.last().text, "1 Files were successfully transmitted!");
    EXPECT_EQ(prompts.last().title, "Task Completed");
    EXPECT_EQ(vehicleField(0, "1006", "ImageSent").toInt(), -1);

    // The home-page photo changes no vehicle.
    prompts.answer(lm::vbOK);
    sent.clear();
    send({photo("webcars.jpg")}, {"webcars.jpg"}, address, false);
    EXPECT_EQ(prompts.last().text, "Your Home page photo was successfully transmitted!");
    EXPECT_FALSE(arrived("webcars.jpg").isEmpty());
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [ImageSent] = -1"), 1);
}

TEST_F(PictureTransfer, WrongPasswordSendsNothing)
{
    LM_REQUIRE_FTP_SERVER();
    QDir(host.path()).mkpath("photos");
    invtest::LocalFtpServer server;
    ASSERT_TRUE(server.start(host.path(), "dealer", "other")) << server.error();
    picture("1006.jpg");
    frmFTP::setTimeouts({6, 6, 6, 8}); // the server answers a wrong password after 3 seconds
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    send({photo("1006.jpg")}, {"1006.jpg"}, "localhost:" + QString::number(server.port()));
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].title, "FTP Error") << prompts.shown()[0].text;
    EXPECT_FALSE(prompts.shown()[0].text.contains("secret"));
    EXPECT_EQ(prompts.last().text, "Not all of your files were successfully transmitted! Please try again!");
    EXPECT_EQ(vehicleField(0, "1006", "ImageSent").toInt(), 0);
}

TEST_F(PictureTransfer, AHostThatStopsAnsweringEndsTheTransfer)
{
    picture("1006.jpg");
    struct Case {
        const char* what;
        QByteArray greeting;
    } cases[] = {{"silent", {}}, {"greeting only", "220 Ready\r\n"}};
    for (const Case& c : cases) {
        invtest::SilentHost dead(c.greeting);
        prompts.clear();
        prompts.answer(lm::vbOK).answer(lm::vbOK);
        send({photo("1006.jpg")}, {"1006.jpg"}, "localhost:" + QString::number(dead.port()));
        EXPECT_EQ(prompts.messages(),
                  QStringList({"WinSock error 10060, Connection timed out\r\n",
                               "Not all of your files were successfully transmitted! Please try again!"}))
            << c.what;
        EXPECT_EQ(prompts.shown().value(0).title, "WinSock Error");
    }
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(vehicleField(0, "1006", "ImageSent").toInt(), 0);
}

TEST_F(PictureTransfer, ARefusedConnectionIsASocketError)
{
    picture("1006.jpg");
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    send({photo("1006.jpg")}, {"1006.jpg"}, "localhost:" + QString::number(invtest::FreePort()));
    EXPECT_EQ(prompts.messages().value(0), "WinSock error 10061, Connection refused\r\n");
    EXPECT_EQ(vehicleField(0, "1006", "ImageSent").toInt(), 0);
}

// The website screen's picture commands: what they choose and hand over.
class WebsitePictures : public invtest::WebsiteEnv {
protected:
    void SetUp() override
    {
        WebsiteEnv::SetUp();
        QDir(folder.path()).mkpath("Photos");
        frmFTP::setTimeouts({2, 2, 2, 5});
    }
    void TearDown() override
    {
        frmFTP::setTimeouts({});
        WebsiteEnv::TearDown();
    }
    void picture(const QString& stock, const QVariant& detailImage, const QString& file = {})
    {
        main->execute("Update [Inventory] Set [DetailImage] = ? Where [Co_Link] = 0 And [StkNum] = ?",
                      {detailImage, stock});
        if (file.isEmpty())
            return;
        QFile f(QDir(folder.path()).filePath("Photos/" + file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("JPEG " + file.toLatin1());
    }
};

TEST_F(WebsitePictures, NewPicturesGoUnderTheirStockNumbersOnce)
{
    LM_REQUIRE_FTP_SERVER();
    QTemporaryDir host;
    QDir(host.path()).mkpath("www/photos");
    invtest::LocalFtpServer server;
    ASSERT_TRUE(server.start(host.path(), "dealer", "secret")) << server.error();
    picture("1006", "1006.jpg", "1006.jpg");
    picture("1007", "other.jpg", "other.jpg");
    picture("1009", "", "1009.jpg");             // no picture named: never sent
    picture("1010", "../lotmark.mdb");            // outside the Photos folder: refused
    frmWebMain* f = screen();
    f->labHost->setText("localhost:" + QString::number(server.port()));
    f->labRoot->setText("/www/");
    f->txtUser->setText("dealer");
    f->txtPassword->setText("secret");

    prompts.answer(lm::vbOK).answer(lm::vbOK);
    f->mnuNew->trigger();
    EXPECT_EQ(prompts.messages(),
              QStringList({inventory::RefusedPicturesText({"1010"}), "2 Files were successfully transmitted!"}));
    const QDir photos(QDir(host.path()).filePath("www/photos"));
    EXPECT_EQ(photos.entryList(QDir::Files), QStringList({"1006.jpg", "1007.jpg"}));
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [ImageSent] = -1"), 2);
    EXPECT_TRUE(f->lstSend.isEmpty());
    EXPECT_EQ(f->lstStkNum, QStringList({"1006", "1007"}));

    prompts.clear();
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    f->mnuNew->trigger();
    EXPECT_EQ(prompts.messages().value(1), "There are no new pictures to send at this time!");
    EXPECT_EQ(prompts.last().title, "No New Pictures");
}

TEST_F(WebsitePictures, NothingToSendIsSaidAndNothingHandedOver)
{
    frmWebMain* f = screen();
    prompts.answer(lm::vbOK);
    f->mnuResend->trigger();
    EXPECT_EQ(prompts.last().text, "There are no new pictures to send at this time!");

    prompts.input("");
    f->mnuSingle->trigger(); // cancelled: nothing more
    EXPECT_EQ(prompts.last().title, "Send Single Picture");
    EXPECT_EQ(prompts.last().text, "To send a single picture to your website simply enter the Stock# and click Ok...\r\r"
                                   "Vehicle Stock#?");

    picture("1009", "", "1009.jpg");
    prompts.input("1009").answer(lm::vbOK);
    f->mnuSingle->trigger();
    EXPECT_EQ(prompts.last().text, "No picture was found for Stock# 1009!");
    EXPECT_EQ(prompts.last().title, "No Picture Found");

    prompts.answer(lm::vbOK);
    f->SSCommand3->click();
    EXPECT_EQ(prompts.last().text, "You have not specified a Home page photo!");
    EXPECT_EQ(prompts.last().title, "OOPS!");
    EXPECT_FALSE(frmFTP::busy());
}

// Something else than a picture planted in the shared Photos folder under a
// picture's name: a link to a private photo of the user's, a link to
// nowhere, a pipe, a folder. The upload sends only plain files' own bytes and
// names what it left out; the home-page photo box shows none of them, and
// nothing waits on the pipe.
TEST_F(WebsitePictures, ALinkPipeOrFolderUnderAPictureNameIsLeftOutNamedAndNeverFollowed)
{
    LM_REQUIRE_FTP_SERVER();
    QTemporaryDir host;
    QDir(host.path()).mkpath("www/photos");
    QDir(host.path()).mkpath("www/images");
    invtest::LocalFtpServer server;
    ASSERT_TRUE(server.start(host.path(), "dealer", "secret")) << server.error();
    const QString address = "localhost:" + QString::number(server.port());
    QTemporaryDir home;
    const QString privatePhoto = home.filePath("private.jpg");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(privatePhoto, "JPG"));
    ASSERT_TRUE(QFile::setPermissions(privatePhoto, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray privateBytes = [&] {
        QFile f(privatePhoto);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString photos = QDir(folder.path()).filePath("Photos");
    const auto received = [&](const char* sub) {
        return QDir(QDir(host.path()).filePath(QString::fromLatin1(sub))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    };

    enum class Kind { Link, Dangling, Pipe, Folder };
    const struct {
        const char* what;
        Kind kind;
    } cases[] = {{"a link to a private photo", Kind::Link},
                 {"a link to nowhere", Kind::Dangling},
                 {"a pipe", Kind::Pipe},
                 {"a folder", Kind::Folder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lmtest::PlantedPipes pipes;
        for (const char* name : {"1006.jpg", "webcars.jpg"}) {
            const QString at = photos + QLatin1Char('/') + QString::fromLatin1(name);
            QFile::remove(at);
            QDir(at).removeRecursively();
            switch (c.kind) {
            case Kind::Link: ASSERT_TRUE(QFile::link(privatePhoto, at)); break;
            case Kind::Dangling: ASSERT_TRUE(QFile::link(home.filePath("gone.jpg"), at)); break;
            case Kind::Pipe: ASSERT_TRUE(pipes.plant(at)); break;
            case Kind::Folder: ASSERT_TRUE(QDir().mkdir(at)); break;
            }
        }
        main->execute("Update [Inventory] Set [ImageSent] = 0 Where [Co_Link] = 0");
        QFile::remove(QDir(host.path()).filePath("www/photos/1007.jpg"));
        picture("1006", "1006.jpg");
        picture("1007", "1007.jpg", "1007.jpg"); // a plain picture beside it still goes

        frmWebMain* f = screen();
        EXPECT_TRUE(f->imgLogo->pixmap().isNull());
        f->labHost->setText(address);
        f->labRoot->setText("/www/");
        f->txtUser->setText("dealer");
        f->txtPassword->setText("secret");
        prompts.clear();
        prompts.answer(lm::vbOK).answer(lm::vbOK);
        f->mnuNew->trigger();
        EXPECT_EQ(prompts.messages(),
                  QStringList({"The picture of Stock# 1006 was not sent: 1006.jpg in the Photos folder is a link, a pipe "
                               "or a folder, not a plain file.",
                               "1 Files were successfully transmitted!"}));
        EXPECT_EQ(prompts.shown().value(0).title, "Picture Refused");
        EXPECT_EQ(received("www/photos"), QStringList({"1007.jpg"}));
        EXPECT_EQ(vehicleField(0, "1006", "ImageSent").toInt(), 0);
        EXPECT_EQ(vehicleField(0, "1007", "ImageSent").toInt(), -1);

        prompts.answer(lm::vbOK);
        f->SSCommand3->click();
        EXPECT_EQ(prompts.last().text, "Your Home page photo was not sent: webcars.jpg in the Photos folder is a link, a "
                                       "pipe or a folder, not a plain file.");
        EXPECT_EQ(received("www/images"), QStringList());

        // Nor does the transfer itself take such a file handed to it.
        QStringList files{photos + "/1006.jpg"};
        QStringList remote{"1006.jpg"};
        frmFTP::Caller caller;
        prompts.answer(lm::vbOK);
        frmFTP::SendFile(files, remote, address, "/www/photos", "secret", "dealer", false, caller, true);
        EXPECT_EQ(prompts.last().text, "Not all of your files were successfully transmitted! Please try again!");
        EXPECT_EQ(received("www/photos"), QStringList({"1007.jpg"}));

        EXPECT_FALSE(pipes.waited());
        lm::Unload<frmWebMain>();
    }
    QFile f(privatePhoto);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), privateBytes);
    EXPECT_FALSE(QFileInfo::exists(home.filePath("gone.jpg")));
}

// The Photos folder itself replaced: by a link to a folder outside the data
// folder (holding a private key file under a picture's name, mode 0600, and
// a home-page photo), by a link to nowhere, a pipe or a file. Every way of
// sending pictures says once that the folder is no folder of its own and
// sends nothing; the website's Browse writes nothing; the screen shows no
// photo from there; the outside folder stays byte for byte as it was.
TEST_F(WebsitePictures, APhotosFolderThatIsALinkPipeOrFileSendsAndWritesNothingAndSaysSoOnce)
{
    LM_REQUIRE_FTP_SERVER();
    QTemporaryDir host;
    QDir(host.path()).mkpath("www/photos");
    QDir(host.path()).mkpath("www/images");
    invtest::LocalFtpServer server;
    ASSERT_TRUE(server.start(host.path(), "dealer", "secret")) << server.error();
    const QString address = "localhost:" + QString::number(server.port());
    QTemporaryDir outside;
    {
        QFile key(outside.filePath("1006.jpg"));
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("-----BEGIN OPENSSH PRIVATE KEY-----\n");
    }
    ASSERT_TRUE(QFile::setPermissions(outside.filePath("1006.jpg"), QFile::ReadOwner | QFile::WriteOwner));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(outside.filePath("webcars.jpg"), "JPG"));
    ASSERT_TRUE(image.save(outside.filePath("chosen.jpg"), "JPG"));
    const auto outsideFiles = [&] {
        QStringList out;
        for (const QFileInfo& e : QDir(outside.path()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                                     QDir::Name)) {
            QFile f(e.filePath());
            out << e.fileName() + ' ' + QString::number(int(e.permissions())) + ' '
                       + (f.open(QIODevice::ReadOnly) ? f.readAll().toHex() : QByteArray());
        }
        return out;
    };
    const QStringList before = outsideFiles();
    const QString photos = QDir(folder.path()).filePath("Photos");
    const auto received = [&](const char* sub) {
        return QDir(QDir(host.path()).filePath(QString::fromLatin1(sub))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    const QString told = "The Photos folder " + QDir::toNativeSeparators(photos)
                         + " is a link, a pipe or a file, not a folder of its own: no picture was sent.";

    enum class Kind { Link, Dangling, Pipe, File };
    const struct {
        const char* what;
        Kind kind;
    } cases[] = {{"a link to a folder outside", Kind::Link},
                 {"a link to nowhere", Kind::Dangling},
                 {"a pipe", Kind::Pipe},
                 {"a file", Kind::File}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(photos);
        QDir(photos).removeRecursively();
        lmtest::PlantedPipes pipes;
        switch (c.kind) {
        case Kind::Link: ASSERT_TRUE(QFile::link(outside.path(), photos)); break;
        case Kind::Dangling: ASSERT_TRUE(QFile::link(outside.filePath("gone"), photos)); break;
        case Kind::Pipe: ASSERT_TRUE(pipes.plant(photos)); break;
        case Kind::File: {
            QFile f(photos);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a folder");
            break;
        }
        }
        main->execute("Update [Inventory] Set [ImageSent] = 0 Where [Co_Link] = 0");
        picture("1006", "1006.jpg");

        frmWebMain* f = screen();
        EXPECT_TRUE(f->imgLogo->pixmap().isNull());
        f->labHost->setText(address);
        f->labRoot->setText("/www/");
        f->txtUser->setText("dealer");
        f->txtPassword->setText("secret");
        // Send New Pictures, Resend All, a single picture (before its stock
        // number is asked), the home-page photo.
        prompts.clear();
        prompts.answer(lm::vbOK);
        f->mnuNew->trigger();
        prompts.answer(lm::vbOK);
        f->mnuResend->trigger();
        prompts.answer(lm::vbOK);
        f->mnuSingle->trigger();
        prompts.answer(lm::vbOK);
        f->SSCommand3->click();
        EXPECT_EQ(prompts.messages(), QStringList({told, told, told, told}));
        EXPECT_EQ(prompts.shown().value(0).title, "Picture Refused");
        EXPECT_EQ(prompts.shown().value(0).icon(), lm::vbExclamation);
        EXPECT_FALSE(frmFTP::busy());
        EXPECT_EQ(received("www/photos"), QStringList());
        EXPECT_EQ(received("www/images"), QStringList());
        EXPECT_EQ(vehicleField(0, "1006", "ImageSent").toInt(), 0);

        // Nor does the transfer itself take a picture through that name.
        QStringList files{photos + "/1006.jpg"};
        QStringList remote{"1006.jpg"};
        frmFTP::Caller caller;
        prompts.answer(lm::vbOK);
        frmFTP::SendFile(files, remote, address, "/www/photos", "secret", "dealer", false, caller, true);
        EXPECT_EQ(prompts.last().text, "Not all of your files were successfully transmitted! Please try again!");
        EXPECT_EQ(received("www/photos"), QStringList());

        // The home-page photo's Browse says so before it asks for a file.
        prompts.clear();
        prompts.answer(lm::vbOK);
        f->cmdBrowse->click();
        EXPECT_EQ(prompts.messages(),
                  QStringList{"The Photos folder " + QDir::toNativeSeparators(photos)
                              + " is a link, a pipe or a file, not a folder of its own: the photo was not stored."});

        EXPECT_FALSE(pipes.waited());
        EXPECT_EQ(outsideFiles(), before);
        EXPECT_FALSE(QFileInfo::exists(outside.filePath("gone")));
        lm::Unload<frmWebMain>();
    }
    QFile::remove(photos);
}

} // namespace
