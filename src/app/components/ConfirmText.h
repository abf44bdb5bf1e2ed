#pragma once
// Texts the screens put into their confirmation panels. No widget needed.

#include <QString>

namespace Sweep {

namespace ConfirmText {

// The number of batches a move of `count` paths is split into
// (count / maxBatch rounded up; 0 for no paths).
int batchCount(int count, int maxBatch = 10);

// "" while count <= maxBatch; beyond it two line breaks and
// "⚠ 数量超过 {maxBatch} 个，将自动分 **{batches} 批**依次移入回收站。"
QString batchNote(int count, int maxBatch = 10);

// "以下 **{count}** 个{noun}（共 **{humanSize(totalBytes)}**）将被**移入回收站**（可在回收站中恢复）："
// followed by batchNote(count, maxBatch). `noun` is for example "文件",
// "安装包", "下载条目", "重复副本", "文件夹", "缓存条目", "残留目录".
QString moveToTrashMessage(const QString& noun, int count, qint64 totalBytes, int maxBatch = 10);

} // namespace ConfirmText

} // namespace Sweep
