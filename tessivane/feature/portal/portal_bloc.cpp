#include "feature/portal/portal_bloc.h"

#include "common/error_hooks.h"
#include "exception/app_exception.h"
#include "ext/error_ext.h"
#include "generated/l10n.h"
#include "model/local/cache_util.h"
#include "model/remote/service_settings.h"
#include "model/repository/client_repository.h"
#include "model/repository/resource_repository.h"
#include "util/dir_holder.h"
#include "util/launch_url_util.h"
#include "model/data/singleton.h"

#include <zuno_editor/file/data_model_app_utils.h>
#include <log_util/log_util.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace tessivane {

namespace {

/// Opens a page in the browser; only web addresses are opened, and a page the system cannot
/// open ends quietly.
void openWebPage(const QString &link)
{
    if (!LaunchUrlUtil::isWebUrl(link)) {
        LogUtil::d(lcApp(), QStringLiteral("openWebPage -> not a web address, not opened"));
        return;
    }
    try {
        LaunchUrlUtil::openUrl(link);
    } catch (const LaunchUrlException &error) {
        LogUtil::d(lcApp(), QString::fromUtf8(error.what()));
    }
}

/// The package comes over an encrypted connection; plain http only from this computer (the
/// fake service of trial runs and tests).
void requirePackageAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    const QHostAddress hostAddress(host);
    const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                          || (!hostAddress.isNull() && hostAddress.isLoopback());
    const bool accepted = url.isValid() && !host.isEmpty()
                          && (scheme == QLatin1String("https")
                              || (scheme == QLatin1String("http") && loopback));
    if (!accepted) {
        throw AppException(QStringLiteral("Not an https address"));
    }
}

/// The MD5 digest of the file as lower-case hexadecimal text; empty when it cannot be read.
QString md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) {
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

/// A JSON text value, escaped as a compact JSON document writes it.
QString jsonText(const QString &value)
{
    QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString failureText(const std::exception_ptr &error)
{
    return ErrorHooks::describe(error);
}

} // namespace

PortalBloc::PortalBloc(std::shared_ptr<ClientRepository> clientRepository,
                       std::shared_ptr<ResourceRepository> resourceRepository,
                       PortalEffects effects)
    : Bloc(portal::PortalState{})
    , m_clientRepository(std::move(clientRepository))
    , m_resourceRepository(std::move(resourceRepository))
    , m_effects(std::move(effects))
{}

QCoro::Task<> PortalBloc::on(const portal::ChangePortalType &event)
{
    emitState(state().copyWith({.portalType = event.portalType}));
    co_return;
}

QCoro::Task<> PortalBloc::on(const portal::ClientEntityChange &event)
{
    emitState(state().copyWith({.clientEntity = event.clientEntity}));
    add(portal::GetUserInfoEvent{});
    co_return;
}

QCoro::Task<> PortalBloc::on(const portal::GetUserInfoEvent &)
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (!user) {
        co_return;
    }
    try {
        QCoro::Task<UserInfoData> fetching = m_clientRepository->getQvUserInfo(user->userId);
        UserInfoData info = co_await fetching;
        emitState(state().copyWith({.userInfoData = zuno::Optional(std::move(info))}));
    } catch (const NoServiceException &) {
        // Without a web service the pages that need it say so in place; this refresh, which
        // nobody asked for, adds no message box of its own.
    } catch (...) {
        if (const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
            emitState(state().errorMsgState(*text));
        }
    }
}

QCoro::Task<> PortalBloc::on(const portal::GetFontListEvent &)
{
    try {
        QCoro::Task<QList<FontData>> fetching = m_resourceRepository->getFontList();
        const QList<FontData> groups = co_await fetching;
        QList<FontModel> fonts;
        // The default font comes with the application and needs no download.
        fonts.append(FontModel{zuno::editor::StringExt::getUseFont(QString()), QString()});
        for (const FontData &group : groups) {
            fonts.append(group.list);
        }
        fonts.removeIf([](const FontModel &font) {
            return zuno::editor::StringExt::isErrorFont(font.name);
        });
        Singleton::instance().fontList = fonts;
    } catch (...) {
        // The editor keeps the list it had.
        LogUtil::d(lcApp(),
                   QStringLiteral("getFontList -> %1")
                       .arg(ErrorExt::dispatchExceptionMsg(std::current_exception())
                                .value_or(QString())));
    }
}

QCoro::Task<> PortalBloc::on(const portal::DownloadCenterEvent &)
{
    openWebPage(ServiceSettings::current().websiteUrl + QStringLiteral("/download?"));
    co_return;
}

QCoro::Task<> PortalBloc::on(const portal::HelpCenterEvent &)
{
    openWebPage(ServiceSettings::current().websiteUrl + QStringLiteral("/helpDetail?"));
    co_return;
}

QCoro::Task<> PortalBloc::on(const portal::LogoutEvent &)
{
    try {
        CacheUtil::setLoginClientId(std::nullopt);
    } catch (...) {
        // The main window is replaced right after; a stale saved id restores nobody it
        // should not (its record keeps no password), so nothing is shown.
    }
    co_return;
}

QCoro::Task<> PortalBloc::on(const portal::CheckUpdateEvent &event)
{
    QJsonObject reply;
    std::shared_ptr<const UpgradeAppData> update;
    try {
        QCoro::Task<QJsonObject> checking = m_resourceRepository->upgradeApp();
        reply = co_await checking;
        if (reply.value(QStringLiteral("code")).toInt() == 200) {
            update = std::make_shared<const UpgradeAppData>(
                UpgradeAppData::fromJson(reply.value(QStringLiteral("data")).toObject()));
        }
    } catch (...) {
        // No reply, or one that does not read: nothing to say, not even to the user.
        LogUtil::d(lcApp(),
                   QStringLiteral("checkUpdate -> %1").arg(failureText(std::current_exception())));
        co_return;
    }
    if (update) {
        emitState(state().copyWith(
            {.upgradeAppData = zuno::Optional(update), .isUserAction = event.isUserAction}));
        co_return;
    }
    if (event.isUserAction && m_effects.toast) {
        m_effects.toast(reply.value(QStringLiteral("code")).toInt() == 500
                            ? S::current().mine_set_no_new_version()
                            : reply.value(QStringLiteral("msg")).toString());
    }
}

QCoro::Task<> PortalBloc::on(const portal::DownloadUpdateEvent &)
{
    if (!state().upgradeAppData) {
        co_return;
    }
    const UpgradeAppData update = *state().upgradeAppData;
    // The same update cannot open the dialog again; a new check starts over.
    emitState(state().copyWith({.upgradeAppData = zuno::Optional<std::shared_ptr<const UpgradeAppData>>()}));
    QString path;
    try {
        requirePackageAddress(update.fileUrl);
        path = packagePath();
        QCoro::Task<> downloading = m_resourceRepository->download(
            update.fileUrl, path, [this](double progress) {
                emitState(state().loadingMsgState(
                    S::current().downloading(static_cast<int>(progress * 100))));
            });
        co_await downloading;
    } catch (...) {
        emitState(state().loadingMsgState(std::nullopt));
        emitState(state().errorMsgState(
            S::current().download_fail(failureText(std::current_exception()))));
        co_return;
    }
    // The download has ended and the file is complete: only now can it be checked. Whatever
    // the progress reports said (a server that sends no length reports none).
    emitState(state().loadingMsgState(std::nullopt));
    if (update.md5.isEmpty() || md5Of(path).compare(update.md5, Qt::CaseInsensitive) != 0) {
        QFile::remove(path);
        emitState(state().errorMsgState(
            S::current().download_fail(QStringLiteral("MD5 mismatch"))));
        co_return;
    }
    if (m_effects.showLoading) {
        m_effects.showLoading(S::current().download_success());
    }
    if (!m_effects.installApp) {
        co_return;
    }
    try {
        QCoro::Task<> installing = m_effects.installApp(path);
        co_await installing;
    } catch (...) {
        // Nothing opened the package: the program stays, and the user learns where it lies.
        const QString reason = failureText(std::current_exception());
        LogUtil::d(lcApp(), QStringLiteral("installApp -> %1").arg(reason));
        if (m_effects.showLoading) {
            m_effects.showLoading(std::nullopt);
        }
        emitState(state().errorMsgState(
            S::current().install_open_fail(reason, QDir::toNativeSeparators(QFileInfo(path).absolutePath()))));
    }
}

QCoro::Task<> PortalBloc::on(const portal::OpenStoreEvent &)
{
    const ServiceSettings &settings = ServiceSettings::current();
    QString link = settings.shopUrl;
    if (const std::shared_ptr<const ClientEntity> user = state().clientEntity) {
        link += QStringLiteral("?key=") + shopKey(*user, settings.accountAppId);
    }
    openWebPage(link);
    co_return;
}

QString PortalBloc::packagePath()
{
#ifdef Q_OS_MACOS
    return DirHolder::getSoftwarePackageDir() + QStringLiteral("Tessivane.dmg");
#else
    return DirHolder::getSoftwarePackageDir() + QStringLiteral("Tessivane.deb");
#endif
}

QString PortalBloc::shopKey(const ClientEntity &user, const QString &appId)
{
    const QString account = user.phone && !user.phone->isEmpty() ? *user.phone
                                                                  : user.email.value_or(QString());
    // Written by hand: the member order is part of the key, and a JSON object sorts its members.
    const QString json = QStringLiteral("{\"account\":%1,\"auth_token\":%2,\"user_id\":%3,\"appid\":%4}")
                             .arg(jsonText(account),
                                  jsonText(user.token),
                                  jsonText(user.userId),
                                  jsonText(appId));
    return QString::fromLatin1(json.toUtf8().toBase64());
}

} // namespace tessivane
