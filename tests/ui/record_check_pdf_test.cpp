// The window's record PDF with both measured checks: the core's HTML laid out
// on A4, the check tables within the page, the failing rows marked, the
// numbers there as text.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>

#include "files/CalRecord.h"
#include "support/Poppler.h"
#include "support/SampleChecks.h"
#include "ui/RecordPdf.h"

namespace {

// A unit calibrated in one session: found with two points out, left within.
CalRecordInfo CheckedRecord() {
    CalRecordInfo info;
    info.asFound.params = CheckedTable();
    SetText(info.asFound.params.serial_no, "SN17");
    SetText(info.asFound.params.type, "G100");
    info.asFound.type = "G100";
    info.asFound.serialNo = "SN17";
    info.asFound.firmware = "Vornel 1.0.7";
    info.asFound.readAt = "2026-12-16 10:00:00 +01:00";
    info.asLeft = info.asFound.params;
    info.asLeft.point_current[1] = 2561;
    info.asLeftSource = AsLeftSource::ReadBack;
    info.asLeftAt = "2026-12-16 10:30:00 +01:00";
    info.port = "COM1";
    info.createdAt = "2026-12-16 10:45:00 +01:00";
    info.toolVersion = "vornel-cal";
    info.checks.asFound = AsFoundSample();
    info.checks.asLeft = AsLeftSample();
    return info;
}

TEST(RecordCheckPdf, BothChecksFitTheA4PageWithTheFailingRowsMarked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("record.pdf");
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(RecordPdf(CalRecordHtml(CheckedRecord())));
    }
    const QString text = QString::fromUtf8(RunPoppler("pdftotext", {"-layout", pdf, "-"}));
    for (const char* words :
         {"Measured check as found", "Measured check as left", "FAIL (3 of 5 points pass)", "PASS (5 of 5 points pass)",
          "+0.8000", "-0.6250", "12.032", "12.010", "reading", "current", "down"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << "\n" << text.toStdString();

    const QString png = dir.filePath("page");
    // The checks start on a page of their own, the second.
    RunPoppler("pdftoppm", {"-png", "-r", "60", "-f", "2", "-l", "2", "-singlefile", pdf, png});
    QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(static_cast<double>(page.height()) / page.width(), 297.0 / 210.0, 0.01);  // A4 upright
    long failing = 0;
    long darkAtRightEdge = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 240 && c.green() > 180 && c.green() < 215 && c.blue() > 180 && c.blue() < 215) ++failing;
            if (x >= page.width() - page.width() / 20 && c.lightness() < 128) ++darkAtRightEdge;
        }
    }
    EXPECT_GT(failing, 0) << "no failing row is marked";
    EXPECT_EQ(darkAtRightEdge, 0) << "a table runs past the right margin";
    if (const char* keep = std::getenv("VORNEL_KEEP_CHECK_RECORD_PNG")) {
        RunPoppler("pdftoppm", {"-png", "-r", "100", "-f", "2", "-l", "2", "-singlefile", pdf, png + "-large"});
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(png + "-large.png", QString::fromLocal8Bit(keep));
    }
}

}  // namespace
