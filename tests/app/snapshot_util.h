#pragma once
// Renders a widget offscreen into ${SWEEP_BUILD_DIR}/snapshots/components/
// (or another folder of snapshots/) so the look can be checked by eye.

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace Snapshot {

// ${SWEEP_BUILD_DIR}/snapshots/<folder> (the working folder without it),
// made if missing.
inline QString dir(const QString& folder = QStringLiteral("components"))
{
    QString base = qEnvironmentVariable("SWEEP_BUILD_DIR");
    if (base.isEmpty())
        base = QDir::currentPath();
    const QString d = base + QStringLiteral("/snapshots/") + folder;
    QDir().mkpath(d);
    return d;
}

// Saves what `widget` shows now; returns the file path.
inline QString save(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    const QString path = dir() + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

// A white window of `width` holding `content` with 16 px margins, shown.
inline QWidget* host(QWidget* content, int width, int height = -1)
{
    auto* w = new QWidget();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(content);
    layout->addStretch(1);
    if (height > 0)
        w->resize(width, height);
    else
        w->resize(width, w->heightForWidth(width) > 0 ? w->heightForWidth(width) : w->sizeHint().height());
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return w;
    return w;
}

} // namespace Snapshot
