// lotmark_gendata: fills a data folder with a generated dealership.
//
//   lotmark_gendata [--years N] [--seed S] [--end YYYY-MM-DD] [--companies N]
//                   [--scale F] [--vehicles N] [--customers N] [--accounts N]
//                   [--payments N] [--history N] [--check] FOLDER
#include "dataset.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

// Reads the command line into DatasetOptions, generates the folder, prints the elapsed seconds and
// the row counts, then with --check prints each broken link; it exits 2 on bad usage, 1 when
// generation fails or any link is broken, else 0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Fills FOLDER (new, or without database files) with N years of a "
                                                 "generated dealership. The same options give the same files."));
    cli.addHelpOption();
    const QCommandLineOption years(QStringLiteral("years"), QStringLiteral("Years of history (10)."), QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed (1)."), QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption end(QStringLiteral("end"), QStringLiteral("Last day of the history (today)."), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption companies(QStringLiteral("companies"), QStringLiteral("Companies (2)."), QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Multiplies every size (1)."), QStringLiteral("F"), QStringLiteral("1"));
    const QCommandLineOption vehicles(QStringLiteral("vehicles"), QStringLiteral("Vehicles (5,000 a year)."), QStringLiteral("N"));
    const QCommandLineOption customers(QStringLiteral("customers"), QStringLiteral("Customers (5,000 a year)."), QStringLiteral("N"));
    const QCommandLineOption accounts(QStringLiteral("accounts"), QStringLiteral("In-house accounts (500 a year)."), QStringLiteral("N"));
    const QCommandLineOption payments(QStringLiteral("payments"), QStringLiteral("In-house schedule rows (30,000 a year)."), QStringLiteral("N"));
    const QCommandLineOption history(QStringLiteral("history"), QStringLiteral("Vehicle expense rows (10,000 a year)."), QStringLiteral("N"));
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("Check the links between the tables afterwards."));
    cli.addOptions({years, seed, end, companies, scale, vehicles, customers, accounts, payments, history, check});
    cli.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The data folder to fill."));
    cli.process(app);
    // Exactly one FOLDER is accepted; showHelp prints the help and ends the process with code 2,
    // so nothing below runs for zero or several folders.
    if (cli.positionalArguments().size() != 1)
        cli.showHelp(2);

    lmbench::DatasetOptions o;
    // toInt gives 0 for text that is not a number, so a bad --years becomes 0 and is rejected by
    // the check below rather than used.
    o.years = cli.value(years).toInt();
    o.seed = cli.value(seed).toULongLong();
    // Companies are clamped to at least 1, so 0, a negative or a non-number (toInt gives 0) all
    // become 1 and are never rejected.
    o.companies = std::max(1, cli.value(companies).toInt());
    // A non-number gives 0.0 here, which the check below turns into exit code 2.
    o.scale = cli.value(scale).toDouble();
    // Without --end the date stays invalid, which DatasetOptions reads as today; a given but
    // unparsable date stops the run with code 2.
    if (cli.isSet(end)) {
        o.end = QDate::fromString(cli.value(end), Qt::ISODate);
        if (!o.end.isValid()) {
            std::fprintf(stderr, "--end: not a date\n");
            return 2;
        }
    }
    // An option not given becomes -1, the "scaled ten-year default" marker; a given one is used as
    // is, so a non-number turns into 0, not -1.
    auto size = [&](const QCommandLineOption& opt) { return cli.isSet(opt) ? cli.value(opt).toInt() : -1; };
    o.vehicles = size(vehicles);
    o.customers = size(customers);
    o.accounts = size(accounts);
    o.payments = size(payments);
    o.history = size(history);
    // Only years and scale are range-checked; the sizes and the seed go through unchecked.
    if (o.years < 1 || o.scale <= 0) {
        std::fprintf(stderr, "--years and --scale must be above 0\n");
        return 2;
    }

    const QString folder = cli.positionalArguments().first();
    QElapsedTimer timer;
    timer.start();
    lmbench::DatasetCounts n;
    QString error;
    if (!lmbench::GenerateDataFolder(folder, o, &n, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The timer covers generation only; the link check below is not included.
    std::printf("%s: %.1f s\n", qPrintable(folder), timer.elapsed() / 1000.0);
    std::printf("companies %lld, employees %lld, vendors %lld, customers %lld\n", n.companies, n.employees, n.vendors,
                n.customers);
    std::printf("vehicles %lld (in stock %lld, incoming %lld), expenses %lld, DMV %lld, stickers %lld\n", n.vehicles,
                n.inStock, n.incoming, n.history, n.dmv, n.stickers);
    std::printf("deals %lld (delivered %lld, pending %lld, quotes %lld, wholesale %lld, leases %lld), note lines %lld, "
                "commissions %lld\n",
                n.deals, n.delivered, n.pending, n.quotes, n.wholesale, n.leases, n.notes, n.commissions);
    std::printf("in-house accounts %lld, schedule rows %lld, adjustments %lld, credit applications %lld, bureau "
                "profiles %lld, prospects %lld\n",
                n.accounts, n.payments, n.adjustments, n.creditApps, n.bureaus, n.prospects);
    // The check runs after the counts are printed, so the counts appear even when links are
    // broken.
    if (cli.isSet(check)) {
        const QStringList broken = lmbench::CheckLinks(folder);
        for (const QString& b : broken)
            std::printf("broken: %s\n", qPrintable(b));
        // LinkCheckCount is read after CheckLinks has run, so it reports the checks of this run.
        std::printf("links: %d checked, %d broken\n", lmbench::LinkCheckCount(), int(broken.size()));
        return broken.isEmpty() ? 0 : 1;
    }
    return 0;
}
