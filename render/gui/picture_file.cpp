/*
 * Encodes the picture as PNG in memory and hands over the bytes only when that succeeded, so a
 * picture that cannot be encoded leaves the file untouched.
 */
#include "render/gui/picture_file.h"

#include "platform/atomic_file.h"

#include <QBuffer>
#include <QByteArray>

bool WritePngFile(const QImage& picture, const std::string& fileName, std::string& error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        error = "Cannot write " + fileName + ": the picture could not be made";
        return false;
    }
    return platform::WriteFileAtomically(fileName, std::string(bytes.constData(), std::size_t(bytes.size())), error);
}
