#include "app/components/ConfirmText.h"

#include "model/NumberText.h"

namespace Sweep {

namespace ConfirmText {

int batchCount(int count, int maxBatch)
{
    if (count <= 0 || maxBatch <= 0)
        return 0;
    return (count + maxBatch - 1) / maxBatch;
}

QString batchNote(int count, int maxBatch)
{
    if (count <= maxBatch)
        return QString();
    return QStringLiteral("\n\n⚠ 数量超过 %1 个，将自动分 **%2 批**依次移入回收站。")
        .arg(maxBatch)
        .arg(batchCount(count, maxBatch));
}

QString moveToTrashMessage(const QString& noun, int count, qint64 totalBytes, int maxBatch)
{
    return QStringLiteral("以下 **%1** 个%2（共 **%3**）将被**移入回收站**（可在回收站中恢复）：")
               .arg(count)
               .arg(noun, NumberText::humanSize(totalBytes))
        + batchNote(count, maxBatch);
}

} // namespace ConfirmText

} // namespace Sweep
