#pragma once
// The names of the Trash folder as its removals see them. A removal takes
// an entry out of its name into a hidden name of its own, and keeps a
// record beside it (the hidden name and ".name") holding the entry's name
// and the lock the removal holds while it runs. Only the exact forms the
// program makes are its own:
//
//   hidden  .sweepbarrow-removing-<16 of 0-9a-f>
//           .sweepbarrow-removing-<pid>-<1 to 8 of 0-9a-f>  (earlier versions, no record)
//   record  .sweepbarrow-removing-<16 of 0-9a-f>.name
//
// Every other name, ".sweepbarrow-removing-notes.name" included, is an
// entry the user put in the Trash.
//
// Names are bytes: an entry whose name is not UTF-8 is still an entry.
// Its path text carries the bytes that are not text as the lone code
// units U+DC80..U+DCFF (which no UTF-8 decodes to), so the path names
// the entry exactly; what the screen shows writes them as "\xNN".

#include <QByteArray>
#include <QString>

namespace TrashRemoval {

class TrashName {
public:
    enum class Kind { entry, hidden, record };

    // `raw` as the Trash folder holds it.
    static TrashName of(const QByteArray& raw);
    // A new hidden name of the present form.
    static TrashName freshHidden();

    Kind kind() const;
    bool isEntry() const { return kind() == Kind::entry; }
    const QByteArray& raw() const { return m_raw; }

    // A hidden name's record (nothing for the earlier form, which kept
    // none); a record's hidden name. Empty when there is none.
    QByteArray record() const;
    QByteArray hidden() const;
    // The name of the entry's .trashinfo in the info folder.
    QByteArray info() const { return m_raw + QByteArrayLiteral(".trashinfo"); }
    // The visible name a hidden entry nothing else names gets back:
    // "未删除完的条目-" and the random part of its hidden name.
    QByteArray leftoverName() const;

private:
    explicit TrashName(QByteArray raw) : m_raw(std::move(raw)) {}
    QByteArray m_raw;
};

} // namespace TrashRemoval
