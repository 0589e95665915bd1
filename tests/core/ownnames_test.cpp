// The names the programs keep for themselves in a data folder, which nothing
// brought from outside may take, and names of forms and reports that only
// look like them and install as any other.
#include "core/ownnames.h"

#include <gtest/gtest.h>

TEST(OwnNames, TheProgramsFilesInAnyCaseAndFormsThatOnlyLookLikeThem)
{
    const struct {
        const char* name;
        bool own;
    } cases[] = {
        {"lotmark.mdb", true},          {"LotMark1.MDB", true},        {"credit.mdb-journal", true},
        {"features.mdb-wal", true},     {"amort.mdb-shm", true},       {"lotmark.mdb-mj1A2B3C9D", true},
        {".lotmark.mdb.lck", true},     {"lotmark.bak", true},         {"lotmark.damaged-20260101-101010", true},
        {"temp.mdb", true},             {"bfn.mdb", true},             {"lotmark.mdb.part", true},
        {".usage.dat.new-k3j9", true},  {"forms.dat", true},           {"USAGE.DAT", true},
        {"Fserror.log", true},          {"network.dat", true},         {"logo.bmp", true},
        {"TIPOFDAY.TXT", true},         {"lotmark.zip", true},         {"c.zip.part.Ab12Cd", true},
        {"tech.zip", true},             {".restore.lck", true},        {".restore-swap.new", true},
        {".newdata", true},             {".lm-backup-x1y2z3", true},   {"Lotmark.ini.lock", true},
        {"photos", true},               {"Credit", true},              {"FORMS", true},
        {"lotmark.rpt", false},         {"quote.rep", false},          {"credit.rep", false},
        {"photos.rpt", false},          {"forms.rep", false},          {"g.zip", false},
        {"letter.doc", false},          {"lotmark1.mdb.rep", false},   {"restore.srt", false},
        {"stktag.rep.part", false},     {".bos.rep.new-abc", false},   {"usage.dat.rpt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmbas::IsProgramOwnName(QString::fromLatin1(c.name)), c.own) << c.name;
}
