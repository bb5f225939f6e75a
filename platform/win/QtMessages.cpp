// Qt's own messages (its warnings, a page's console errors) through the bounded diagnostics.
#include "QtMessages.h"

#include "foundation/base/Diagnostics.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace {

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString text = qFormatLogMessage(type, context, message);
    if (text.isNull())
        return;
    const QByteArray line = text.toLocal8Bit() + '\n';
    if (type == QtFatalMsg)
        DiagnoseEnd(line.constData());
    else
        Diagnose(line.constData());
}

}  // namespace

void RouteQtMessages()
{
    qInstallMessageHandler(&OnQtMessage);
}
