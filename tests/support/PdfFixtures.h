#pragma once
// PDFs that cost more than their size says, made at test time: a page
// whose compressed content inflates to a great many path operators, and a
// page tree nested deeper than a reader should follow. Both are small on
// disk.

#include <QByteArray>
#include <QList>

#include <zlib.h>

namespace PdfFixtures {

// A PDF of the given objects (numbered from 1; object 1 is the catalog),
// with a correct cross-reference table.
inline QByteArray pdfOf(const QList<QByteArray>& objects)
{
    QByteArray out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// `expanded` bytes of path operators (short lines drawn and stroked, over
// and over), deflated as they are made; empty on a zlib error.
inline QByteArray deflatedPathOperators(qint64 expanded)
{
    QByteArray chunk;
    while (chunk.size() < 1024 * 1024)
        chunk += "10 10 m 500 800 l S\n";
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        return QByteArray();
    QByteArray out;
    char buffer[64 * 1024];
    for (qint64 done = 0; done < expanded;) {
        const qint64 take = qMin<qint64>(chunk.size(), expanded - done);
        done += take;
        z.next_in = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_in = uInt(take);
        const int flush = done >= expanded ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof(buffer);
            rc = deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof(buffer) - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        if (rc == Z_STREAM_ERROR)
            break;
    }
    deflateEnd(&z);
    return out;
}

// One page whose content stream inflates to `expanded` bytes.
inline QByteArray flateBombPdf(qint64 expanded)
{
    const QByteArray stream = deflatedPathOperators(expanded);
    if (stream.isEmpty())
        return QByteArray();
    return pdfOf({"<< /Type /Catalog /Pages 2 0 R >>",
                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
                  "<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode >>\nstream\n" + stream
                      + "\nendstream"});
}

// A page tree `depth` levels deep: each node of it holds the next as its
// one kid, and the last holds the one page.
inline QByteArray deepPageTreePdf(int depth)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int level = 0; level < depth; ++level) {
        const int self = 2 + level;
        const QByteArray parent = level == 0 ? QByteArray() : " /Parent " + QByteArray::number(self - 1) + " 0 R";
        objects << "<< /Type /Pages /Kids [" + QByteArray::number(self + 1) + " 0 R] /Count 1" + parent + " >>";
    }
    objects << "<< /Type /Page /Parent " + QByteArray::number(1 + depth) + " 0 R /MediaBox [0 0 200 200] >>";
    return pdfOf(objects);
}

// A PDF that needs a password: the standard security handler (RC4 of 40
// bits) whose owner and user entries match no empty password.
inline QByteArray encryptedPdf()
{
    QByteArray pdf = pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
                            "<< /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, 'a') + "> /U <" + QByteArray(64, 'b')
                                + "> /P -4 >>"});
    const QByteArray id = "<0123456789abcdef0123456789abcdef>";
    pdf.replace("/Root 1 0 R >>", "/Root 1 0 R /Encrypt 4 0 R /ID [" + id + id + "] >>");
    return pdf;
}

// A damaged PDF: its header, then `size` bytes of noise (the same for the
// same size).
inline QByteArray damagedPdf(int size)
{
    QByteArray out = "%PDF-1.7\n";
    quint32 state = 2463534242u;
    for (int i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        out += char(state & 0xff);
    }
    return out;
}

} // namespace PdfFixtures
