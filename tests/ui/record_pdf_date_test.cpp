// The record's PDF is dated when the record was made, in UTC as PDF dates go,
// so that the same record made again later is the same file.

#include <gtest/gtest.h>

#include <string>

#include "support/SampleRecords.h"
#include "ui/RecordPdf.h"

namespace {

std::string CreationDate(const QByteArray& pdf) {
    const QByteArray key = "/CreationDate (D:";
    const qsizetype at = pdf.indexOf(key);
    return at < 0 ? std::string() : pdf.mid(at + key.size(), 15).toStdString();
}

TEST(RecordPdfDate, TheRecordsOwnTimeInUtc) {
    CalRecordInfo info;
    info.asFound.params = UnitRecord();
    info.asLeft = UnitRecord();
    const struct {
        const char* madeAt;
        const char* date;
    } cases[] = {
        {"2027-01-04 11:45:00 +01:00", "20270104104500Z"},
        {"2027-01-04 23:15:09 -03:30", "20270105024509Z"},
        {"2026-12-31 00:30:00 +05:30", "20261230190000Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.madeAt);
        info.createdAt = c.madeAt;
        const QByteArray pdf = RecordPdf(info);
        EXPECT_EQ(CreationDate(pdf), c.date);
        EXPECT_TRUE(pdf == RecordPdf(info));
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
    }
}

}  // namespace
