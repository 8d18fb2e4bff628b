/*
 * Turns a stored class name into a new work order by trying a fixed list of classes one after
 * another. create() starts from a null result and hands it by reference to one createIfMatch()
 * call per class, and a call that finds its own name fills it. What is still null at the end
 * becomes an exception, so a caller gets a usable object or an error, not null.
 */
#include "WorkOrderFactory.h"

#include "CubeViewportViewWorkOrder.h"
#include "ExportControlNetWorkOrder.h"
#include "ExportImagesWorkOrder.h"
#include "Footprint2DViewWorkOrder.h"
#include "IException.h"
#include "ImageFileListViewWorkOrder.h"
#include "ImageListActionWorkOrder.h"
#include "ImportControlNetWorkOrder.h"
#include "ImportImagesWorkOrder.h"
#include "MoveDownOneSceneWorkOrder.h"
#include "MoveToBottomSceneWorkOrder.h"
#include "MoveToTopSceneWorkOrder.h"
#include "MoveUpOneSceneWorkOrder.h"
#include "OpenProjectWorkOrder.h"
#include "PointgridViewWorkOrder.h"
#include "RenameProjectWorkOrder.h"
#include "SaveProjectAsWorkOrder.h"
#include "SaveProjectWorkOrder.h"

namespace Tavi {
  namespace {
    //! Makes the work order when the type names its class.
    template <typename Type>
    void createIfMatch(Project *project, const QString &type, WorkOrder *&result) {
      // The name comes from Qt's meta-object and carries the namespace, as in
      // "Tavi::SaveProjectWorkOrder". A listed class therefore needs its own Q_OBJECT: without it,
      // className() would give the name of its base. On a mismatch result keeps what it had.
      if (type == Type::staticMetaObject.className()) {
        result = new Type(project);
      }
    }
  }

  WorkOrder *WorkOrderFactory::create(Project *project, QString type) {
    WorkOrder *result = nullptr;
    // A class left out of this list cannot be re-created from a history element. The names differ
    // from one another, so at most one call allocates and the order does not matter.
    createIfMatch<CubeViewportViewWorkOrder>(project, type, result);
    createIfMatch<ExportImagesWorkOrder>(project, type, result);
    createIfMatch<ExportControlNetWorkOrder>(project, type, result);
    createIfMatch<Footprint2DViewWorkOrder>(project, type, result);
    createIfMatch<ImageFileListViewWorkOrder>(project, type, result);
    createIfMatch<ImageListActionWorkOrder>(project, type, result);
    createIfMatch<ImportImagesWorkOrder>(project, type, result);
    createIfMatch<ImportControlNetWorkOrder>(project, type, result);
    createIfMatch<MoveDownOneSceneWorkOrder>(project, type, result);
    createIfMatch<MoveToBottomSceneWorkOrder>(project, type, result);
    createIfMatch<MoveToTopSceneWorkOrder>(project, type, result);
    createIfMatch<MoveUpOneSceneWorkOrder>(project, type, result);
    createIfMatch<OpenProjectWorkOrder>(project, type, result);
    createIfMatch<PointgridViewWorkOrder>(project, type, result);
    createIfMatch<RenameProjectWorkOrder>(project, type, result);
    createIfMatch<SaveProjectWorkOrder>(project, type, result);
    createIfMatch<SaveProjectAsWorkOrder>(project, type, result);
    if (!result) {
      // An empty type, or a name without its namespace such as "OpenProjectWorkOrder", ends here
      // too.
      throw IException(IException::UnclassifiedError,
                       QObject::tr("Could not create work order of type [%1] through "
                                   "WorkOrderFactory")
                           .arg(type),
                       TAVI_FILEINFO);
    }
    return result;
  }
}
