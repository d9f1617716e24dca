#pragma once
// Routes Orvanta::Log into Qt's logging: diagnostic lines to the category
// "orvanta.debug" (shown only while Orvanta::Log's debug switch is on, which
// ORVANTA_DEBUG=1 sets), errors as critical messages of the category "orvanta".
#include <QLoggingCategory>

namespace Orvanta::Platform {

const QLoggingCategory& OrvantaDebugCategory();
const QLoggingCategory& OrvantaCategory();

void InstallQtLogSink();

}  // namespace Orvanta::Platform
