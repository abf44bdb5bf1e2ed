#include "platform/SystemErrorText.h"

#include <cerrno>

namespace Platform {

namespace {

struct ErrorMeaning {
    int errnum;
    const char* text;
};

constexpr ErrorMeaning meanings[] = {
    {EPERM, "系统不允许此操作"},
    {ENOENT, "文件或文件夹不存在"},
    {ESRCH, "没有该进程"},
    {EINTR, "操作被中断"},
    {EIO, "输入/输出错误"},
    {ENXIO, "没有该设备或地址"},
    {E2BIG, "参数列表过长"},
    {ENOEXEC, "可执行文件格式错误"},
    {EAGAIN, "资源暂时不可用"},
    {ENOMEM, "内存不足"},
    {EACCES, "没有权限"},
    {EBUSY, "设备或资源忙"},
    {EEXIST, "文件已存在"},
    {EXDEV, "跨文件系统"},
    {ENODEV, "没有该设备"},
    {ENOTDIR, "路径中有一项不是文件夹"},
    {EISDIR, "是文件夹"},
    {EINVAL, "参数无效"},
    {ENFILE, "系统打开的文件过多"},
    {EMFILE, "本程序打开的文件过多"},
    {ETXTBSY, "文件正在运行"},
    {EFBIG, "文件过大"},
    {ENOSPC, "设备上没有空间"},
    {EROFS, "只读文件系统"},
    {EMLINK, "链接数过多"},
    {ENAMETOOLONG, "文件名过长"},
    {ENOSYS, "系统不支持此功能"},
    {ENOTEMPTY, "文件夹非空"},
    {ELOOP, "符号链接层级过多"},
    {EOVERFLOW, "数值超出范围"},
    {EOPNOTSUPP, "文件系统不支持此操作"},
    {ETIMEDOUT, "操作超时"},
    {ECONNREFUSED, "连接被拒绝"},
    {ESTALE, "文件在网络磁盘上已失效"},
    {EDQUOT, "超出磁盘配额"},
};

} // namespace

QString systemErrorText(int errnum)
{
    for (const ErrorMeaning& meaning : meanings) {
        if (meaning.errnum == errnum)
            return QString::fromUtf8(meaning.text);
    }
    return QStringLiteral("系统错误（错误号 %1）").arg(errnum);
}

} // namespace Platform
