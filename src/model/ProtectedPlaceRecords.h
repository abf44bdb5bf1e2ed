#pragma once
// The protected places as one resolve found them: a plain value that a scan
// or a batch of moves reads once and hands on to everything that judges a
// place, down to the checked move into the Trash.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A folder that holds keys (or a link found in one) whose real place is
// the root folder, the home folder or a folder holding home: everything
// below it is kept, so no road offers anything there. So is everything
// when the folder holds more than its links are read for (`unread`): a
// link not read may lead anywhere.
struct KeyFolderLeadsWide {
    QString folder;  // as written, below the home folder
    QString leadsTo; // where it really leads ("/" when unread)
    bool unread = false;
};

// The protected folders of home as written and where each really lies (one
// may be a link to another folder, of home or elsewhere), with the further
// folders a road keeps out, resolved the same way; the folders no road takes
// whole; and the fixed rules as they stand.
struct ResolvedPlaces {
    QStringList folders;     // each protected with everything below it
    // For each of `folders` as written that really lies elsewhere: the
    // folder as written and each form of the place it really lies in.
    QList<QPair<QString, QString>> realPlaces;
    // The folders that hold keys and credentials, as written and where each
    // really lies, and the real place of every link found inside them (at
    // any depth, within bounds): a place that lies in one, or holds one, is
    // kept on every road, whatever road's own folder it lies in.
    QStringList keyPlaces;
    // The key folders as written, below the home folder.
    QStringList keyFolders;
    // The key places that lead to the root folder or to home (or above).
    QList<KeyFolderLeadsWide> leadsWide;
    // The desktop's user folders of home, as written and where each really
    // lies: never taken whole, nor inside a folder that holds one, while
    // what lies in them may go.
    QStringList userFolders;
    // The home folder and the Trash folders, as written and where each
    // really lies: never taken whole, nor inside a folder that holds one.
    QStringList kept;
    // The home folder as the system reports it and where it really lies
    // (the same when it cannot be resolved).
    QString home;
    QString realHome;
    // The fixed rules of the protected-path check as they stood.
    QStringList prefixes;
    QStringList homeSubpaths;
    QStringList protectedFolders;
    QString trashFiles;
    QString trashInfo;
    QString bundle;
};
