#include "app/UpdateFlow.h"

#include "app/OverlayLayer.h"
#include "update/ui/UpdatePanel.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace Sweep {

UpdateFlow::UpdateFlow(ContentView* view, const UpdateManager::Settings& settings)
    : QObject(view), m_view(view), m_settings(settings)
{
    setObjectName(QStringLiteral("updateFlow"));
    if (view)
        view->addAppearAction([this] { check(); });
}

UpdatePanel* UpdateFlow::panel() const
{
    return m_layer ? qobject_cast<UpdatePanel*>(m_layer->content()) : nullptr;
}

void UpdateFlow::check()
{
    // An offer arrives on the main thread; a check that ends with nothing
    // changes nothing.
    QPointer<UpdateFlow> self(this);
    UpdateManager::check(
        [self](std::optional<UpdateManager::UpdateInfo> info) {
            if (info && self)
                self->setUpdateInfo(info);
        },
        m_settings);
}

void UpdateFlow::setUpdateInfo(const std::optional<UpdateManager::UpdateInfo>& info)
{
    if (OverlayLayer* old = m_layer) {
        old->hide();
        old->deleteLater();
        m_layer = nullptr;
    }
    m_info = info;
    if (m_info && m_view) {
        auto* panel = new UpdatePanel(*m_info, [this] { onDownload(); }, [this] { onLater(); });
        auto* layer = new OverlayLayer(m_view, panel, backdropOpacity, [this] { onLater(); });
        layer->setObjectName(QStringLiteral("updateLayer"));
        m_layer = layer;
        m_view->addOverlay(layer, ContentView::updateLayerRank);
        layer->show();
    }
    emit updateInfoChanged();
}

void UpdateFlow::onDownload()
{
    if (!m_info)
        return;
    QPointer<UpdateFlow> self(this);
    const quint64 started = m_downloads + 1;
    const bool began = UpdateManager::download(
        *m_info,
        [self, started](bool ok, std::optional<QString> message) {
            // The end of a download the user dismissed says nothing.
            if (self && self->m_downloads == started && self->m_downloading) {
                self->m_downloading = false;
                self->downloadEnded(ok, message);
            }
        },
        m_settings.timeoutMs);
    if (began) {
        m_downloads = started;
        m_downloading = true;
    }
}

void UpdateFlow::onLater()
{
    // "Later" while the image is on its way ends that download: its
    // temporary file goes, and no alert follows.
    if (m_downloading) {
        m_downloading = false;
        UpdateManager::cancelDownload();
    }
    setUpdateInfo(std::nullopt);
}

void UpdateFlow::downloadEnded(bool ok, const std::optional<QString>& message)
{
    setUpdateInfo(std::nullopt);
    if (!ok && message)
        setUpdateError(message);
}

void UpdateFlow::setUpdateError(const std::optional<QString>& error)
{
    m_error = error;
    if (!m_error) {
        if (QMessageBox* alert = m_alert) {
            m_alert = nullptr;
            alert->hide();
            alert->deleteLater();
        }
        emit updateErrorChanged();
        return;
    }
    if (!m_alert && m_view) {
        auto* alert = new QMessageBox(m_view->window());
        alert->setObjectName(QStringLiteral("updateAlert"));
        alert->setIcon(QMessageBox::Warning);
        alert->setWindowTitle(QStringLiteral("更新失败"));
        alert->setTextFormat(Qt::PlainText);
        alert->setText(QStringLiteral("更新失败"));
        QPushButton* ok = alert->addButton(QStringLiteral("好"), QMessageBox::RejectRole);
        alert->setDefaultButton(ok);
        alert->setEscapeButton(ok);
        alert->setWindowModality(Qt::WindowModal);
        // The title reads as a heading; the message gets room for a line of
        // Chinese text before it wraps.
        if (auto* title = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
        }
        alert->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));
        connect(alert, &QMessageBox::finished, this, [this, alert] {
            if (m_alert == alert)
                setUpdateError(std::nullopt);
        });
        m_alert = alert;
    }
    if (QMessageBox* alert = m_alert) {
        alert->setInformativeText(*m_error);
        // The message may hold a file name: never read as rich text.
        if (auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        alert->open();
    }
    emit updateErrorChanged();
}

} // namespace Sweep
