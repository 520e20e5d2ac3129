# gnuplot -e "history='<file>'; solution='<fort.42>'; dx=<dx>; picture='<png>'" run_picture.gp
# The picture of one run of main. Above, the convergence history: <r,r> and
# |<r_hat,r>| of each iteration k on a logarithmic scale (history holds the
# columns k, <r_hat,r>, <r,r>; NaN where the log shows no value). Below, the
# solution x_i of fort.42 over the grid points i*dx.
set terminal pngcairo size 900,900 font "sans,11"
set output picture
set multiplot layout 2,1 title "main: the preconditioned conjugate-gradient run"

set title "convergence history"
set xlabel "iteration k"
set ylabel "inner product"
set logscale y
set format y "10^{%L}"
set grid
set key top right
plot history using 1:3 with linespoints pointtype 7 pointsize 0.6 title "<r,r>", \
     history using 1:(abs($2)) with linespoints pointtype 5 pointsize 0.6 title "|<r\\_hat,r>|"

set title sprintf("solution over the grid (fort.42), dx = %g", dx)
set xlabel "grid point i·dx"
set ylabel "x_i"
unset logscale y
set format y "%g"
set key off
plot solution using ($0 * dx):1 with lines linewidth 2
unset multiplot
