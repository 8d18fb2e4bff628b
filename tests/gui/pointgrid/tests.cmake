# Focus, window activation and popup menus need a real X display: under
# scripts/with-xvfb, or skipped.
set(TAVI_TEST_LABELS_PointgridXvfbTest xvfb)
