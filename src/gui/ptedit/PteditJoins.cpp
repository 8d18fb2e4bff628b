/*
 * Connects the signals and slots of the file tool, the point editor tool and the navigator, which
 * otherwise do not call one another through these paths. It is meant to run once per set of tools,
 * since a second run would double the connections and each slot would be called twice.
 */
#include "PteditJoins.h"

#include "ControlNet.h"
#include "PteditFileTool.h"
#include "PteditNavTool.h"
#include "PteditTool.h"

namespace Tavi {
  void PteditJoins::join(PteditTool *pteditTool, PteditFileTool *fileTool,
                         PteditNavTool *navTool) {
    // Slots the tools keep private are joined by name.
    QObject::connect(fileTool, SIGNAL(newGroundFile()), pteditTool, SLOT(openGround()));
    // A join by name is checked when it runs, not when it compiles: after renaming a slot, the
    // string has to follow.
    QObject::connect(fileTool, SIGNAL(newDemFile()), pteditTool, SLOT(openDem()));
    QObject::connect(fileTool, &PteditFileTool::controlNetworkUpdated, pteditTool,
                     &PteditTool::updateNet);
    QObject::connect(fileTool, &PteditFileTool::newControlNetwork, pteditTool,
                     &PteditTool::newControlNetwork);
    // Edits from here and from the navigator end in setDirty(), which makes the file tool ask
    // before the network is lost.
    QObject::connect(pteditTool, &PteditTool::netChanged, fileTool, &PteditFileTool::setDirty);
    QObject::connect(pteditTool, &PteditTool::pteditToolSave, fileTool, &PteditFileTool::save);
    QObject::connect(pteditTool, &PteditTool::pteditToolSaveAs, fileTool,
                     &PteditFileTool::saveAs);
    if (!navTool) return;

    // Slots run in the order they are joined, so the navigator rebuilds its rows before its cube
    // name filter is told of the new list.
    QObject::connect(fileTool, &PteditFileTool::serialNumberListUpdated, navTool,
                     &PteditNavTool::resetList);
    QObject::connect(fileTool, SIGNAL(serialNumberListUpdated()), navTool,
                     SLOT(resetCubeList()));
    QObject::connect(navTool, &PteditNavTool::loadPointImages, fileTool,
                     &PteditFileTool::loadPointImages);
    QObject::connect(navTool, &PteditNavTool::loadImage, fileTool, &PteditFileTool::loadImage);
    QObject::connect(navTool, &PteditNavTool::netChanged, fileTool, &PteditFileTool::setDirty);

    QObject::connect(navTool, &PteditNavTool::modifyPoint, pteditTool, &PteditTool::modifyPoint);
    QObject::connect(navTool, &PteditNavTool::pointChanged, pteditTool,
                     &PteditTool::updatePointInfo);
    QObject::connect(navTool, &PteditNavTool::deletedPoints, pteditTool, &PteditTool::refresh);
    // Keeps the navigator's selected row on the point being edited.
    QObject::connect(pteditTool, &PteditTool::editPointChanged, navTool,
                     &PteditNavTool::updateEditPoint);
    QObject::connect(pteditTool, &PteditTool::refreshNavList, navTool,
                     &PteditNavTool::refreshList);
    QObject::connect(pteditTool, SIGNAL(showNavTool()), navTool, SLOT(showNavTool()));
  }
}
