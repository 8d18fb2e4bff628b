# Focus, window activation and popup menus need a real X display: under
# scripts/with-xvfb, or skipped.
set(TAVI_TEST_LABELS_PointgridXvfbTest xvfb)

# The sorts and the stress loop over 200,000 points take minutes in the
# sanitizer builds.
if(TAVI_SANITIZE)
  set(TAVI_TEST_TIMEOUT_TableModelTest 900)
  set(TAVI_TEST_TIMEOUT_TreeModelStressTest 900)
endif()
