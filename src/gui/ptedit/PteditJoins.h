#ifndef PteditJoins_h
#define PteditJoins_h

namespace Tavi {
  class PteditFileTool;
  class PteditNavTool;
  class PteditTool;

  /**
   * The joins between the control point editor's tools, which each tool
   * leaves to the program that puts the editor together: the file tool's
   * network, list and source requests reach the point editor tool and the
   * navigator; the point editor tool's save requests and changes reach the
   * file tool and the navigator; the navigator's requests and changes reach
   * the point editor tool and the file tool.
   */
  class PteditJoins {
    public:
      //! Joins the tools given; without a navigator only the first two.
      static void join(PteditTool *pteditTool, PteditFileTool *fileTool,
                       PteditNavTool *navTool = nullptr);
  };
}

#endif
