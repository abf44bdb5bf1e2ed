/* A small FUSE file system for the identity tests: it passes one folder
 * through as sshfs passes a remote one, and gives what sshfs gives. Its
 * inode numbers are the node ids libfuse hands the kernel (no use_ino),
 * so an item gets another number once the kernel has forgotten it; and
 * it reports each item's change time as its modification time, which any
 * program can set back.
 *
 *     renumbering_fuse SOURCE MOUNTPOINT
 *
 * Runs in the foreground and single-threaded until it is unmounted or
 * ended. */

#define _GNU_SOURCE

#include "passthrough_fuse.h"

static void* fs_init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    cfg->use_ino = 0;     /* node ids as inode numbers */
    cfg->remember = 0;    /* forgotten nodes are dropped */
    cfg->hard_remove = 1; /* no .fuse_hidden files for removed open ones */
    return NULL;
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    int code = passthrough_getattr(path, st, fi);
    if (code == 0)
        st->st_ctim = st->st_mtim;
    return code;
}

int main(int argc, char** argv)
{
    struct fuse_operations operations;
    passthrough_operations(&operations);
    operations.init = fs_init;
    operations.getattr = fs_getattr;
    operations.symlink = passthrough_symlink;
    operations.chmod = passthrough_chmod;
    operations.chown = passthrough_chown;
    operations.fsync = passthrough_fsync;
    return passthrough_main(argc, argv, "renumbering", 1, &operations);
}
