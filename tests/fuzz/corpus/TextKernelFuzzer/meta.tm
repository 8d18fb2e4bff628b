KPL/MK

\begindata
   PATH_SYMBOLS    = ( 'BASE', 'HERE' )
   PATH_VALUES     = ( '/nonexistent/base', '.' )
   KERNELS_TO_LOAD = ( '$BASE/lsk/naif0012.tls',
                       '$HERE/kernel.tk',
                       'missing.bsp' )
\begintext
