#pragma once
// The catalogue of the application's errors, warnings and notices: one
// function per event, each with its fixed kind and code, module "Zephrane"
// and a title and text translated in the context "Error Messages".

#include <errorstatus/status.h>

#include <QString>

namespace Zp5d {
namespace Errors {

QKor::Error::Status success();
QKor::Error::Status badArgument(const QString& option);
QKor::Error::Status cannotGrabOpenGLBuffer();
QKor::Error::Status unableToOpenViewer(const QString& file);
QKor::Error::Status cannotReadFile(const QString& file);
QKor::Error::Status cannotWriteFile(const QString& file);
QKor::Error::Status cannotOverwriteSetFile();
QKor::Error::Status empty3DStructure(const QString& file);
QKor::Error::Status invalidImpurityValue();
QKor::Error::Status fileNotFound(const QString& file);
QKor::Error::Status customError(const QString& title, const QString& text);
QKor::Error::Status internalError(const QString& text);
QKor::Error::Status invalidImpurityIndex(int index);
QKor::Error::Status invalidNumberOfSamples(unsigned a, unsigned b, unsigned c);
QKor::Error::Status notA3DStructure(const QString& file);
QKor::Error::Status structureWithNoRegion(const QString& file);
QKor::Error::Status emptyView();
QKor::Error::Status preferencesExportAccessError();
QKor::Error::Status preferencesExportFormatError();
QKor::Error::Status preferencesImportAccessError();
QKor::Error::Status preferencesImportFormatError();
QKor::Error::Status cannotReadSetFile(const QString& file, const QString& reason);
QKor::Error::Status interProcessCommunicationsError();
QKor::Error::Status threePointsCollinear();
QKor::Error::Status customNotice(const QString& title, const QString& text);
QKor::Error::Status emptyPlanarStructure();
QKor::Error::Status emptyScene();
QKor::Error::Status noVectorsExtracted();
QKor::Error::Status undefinedEnvironmentVariable(const char* name);

} // namespace Errors
} // namespace Zp5d
