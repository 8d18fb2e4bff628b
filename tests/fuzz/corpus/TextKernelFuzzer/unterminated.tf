KPL/FK
\begindata
FRAME_MY = -1000
FRAME_-1000_NAME = ( "MY",
