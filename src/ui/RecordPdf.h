#pragma once
// The calibration record as a PDF page set: the core's HTML laid out by Qt's
// text engine on A4.

#include <QByteArray>
#include <string>

// The bytes of the PDF made from `html` (UTF-8). Written by the caller through
// files/FileAccess.h, as every file is.
QByteArray RecordPdf(const std::string& html);
