#pragma once

#include "model/bean/cloud_data.h"
#include "widget/network_image_loader.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QUrl>

namespace tessivane {

/// The rows of the file list: the files shown and the pictures loaded for them so far. A
/// picture is asked for only when its row is drawn, so only rows on screen load theirs.
class CloudFileListModel final : public QAbstractListModel
{
public:
    explicit CloudFileListModel(QObject *parent)
        : QAbstractListModel(parent)
    {}

    ~CloudFileListModel() override { cancelAll(); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_files.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_files.size()) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return m_files.at(index.row()).name;
        }
        return {};
    }

    void setFiles(const QList<CloudFileData> &files)
    {
        beginResetModel();
        cancelAll();
        m_files = files;
        m_pictures.clear();
        endResetModel();
    }

    const QList<CloudFileData> &files() const { return m_files; }
    const CloudFileData &file(int row) const { return m_files.at(row); }

    /// The picture of a picture row: null until loaded, or when it cannot be had.
    QImage picture(int row, QSize deviceSize)
    {
        const QString url = m_files.at(row).url;
        const auto found = m_pictures.constFind(url);
        if (found != m_pictures.cend()) {
            return *found;
        }
        if (!m_tickets.contains(url)) {
            QPointer<CloudFileListModel> self(this);
            const NetworkImageLoader::Ticket ticket = NetworkImageLoader::instance().load(
                QUrl(url), deviceSize, this,
                [self, url](const QImage &image) {
                    if (self) {
                        self->m_tickets.remove(url);
                        self->m_pictures.insert(url, image);
                        self->pictureArrived(url);
                    }
                },
                Qt::KeepAspectRatioByExpanding);
            m_tickets.insert(url, ticket);
        }
        return {};
    }

    /// Whether the picture of `url` has come back (null or not).
    bool pictureDone(const QString &url) const { return m_pictures.contains(url); }
    /// Loads asked for and not done yet.
    int picturesWaiting() const { return int(m_tickets.size()); }

private:
    void pictureArrived(const QString &url)
    {
        for (int row = 0; row < m_files.size(); ++row) {
            if (m_files.at(row).url == url) {
                Q_EMIT dataChanged(index(row), index(row));
            }
        }
    }

    void cancelAll()
    {
        for (const NetworkImageLoader::Ticket ticket : std::as_const(m_tickets)) {
            NetworkImageLoader::instance().cancel(ticket);
        }
        m_tickets.clear();
    }

    QList<CloudFileData> m_files;
    QHash<QString, QImage> m_pictures;
    QHash<QString, NetworkImageLoader::Ticket> m_tickets;
};

} // namespace tessivane
