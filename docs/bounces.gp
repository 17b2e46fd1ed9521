# Four views of one quindarvex-trace run: the path, the position along the
# floor, the velocities and the energy of the horizontal motion and the spin.
#
# gnuplot -e "data='trace.csv'; output='plot.png'; heading='...'" docs/bounces.gp

if (!exists("data") || !exists("output")) {
  print "usage: gnuplot -e \"data='trace.csv'; output='plot.png'; heading='...'\" bounces.gp"
  exit status 2
}
if (!exists("heading")) heading = data
if (!exists("radius")) radius = 0.0075   # m, the reference radius

set datafile separator ","
set terminal pngcairo size 900,1250 font "DejaVu Sans,11" linewidth 1.5
set output output

# Trace columns.
col_x = 4; col_y = 5; col_vx = 7; col_spin = 9; col_clock = 3

rightward(v) = column(col_vx) > 0 ? v : NaN
leftward(v) = column(col_vx) < 0 ? v : NaN
horizontal_energy(c) = 0.5 * column(c)**2
spin_energy(c) = 0.5 * 0.4 * (radius * column(c))**2   # I/m = 0.4 R^2

set multiplot layout 4,1 title heading font ",14"
set grid
set key inside top right opaque box
set offsets 0, 0, graph 0.35, 0   # room for the key above the curves
set lmargin 11

set title "Path of the ball's lowest point"
set xlabel "position along the floor x (m)"
set ylabel "height y (m)"
plot data using (column(col_x)):(rightward(column(col_y))) skip 1 with lines \
       lw 5 lc rgb "#f0a040" title "flying to the right", \
     data using (column(col_x)):(leftward(column(col_y))) skip 1 with lines \
       lw 1.5 dt 2 lc rgb "#203080" title "flying to the left"

set title "Position along the floor"
unset key
set xlabel "simulated time t (s)"
set ylabel "x (m)"
plot data using (column(col_clock)):(column(col_x)) skip 1 with lines \
       lc rgb "#203080" notitle

set key
set title "Horizontal velocity and spin of each flight, as launched from the floor"
set ylabel "velocity (m/s)"
plot data using (column(col_clock)):(column(col_vx)) skip 1 with steps \
       lw 2 lc rgb "#203080" title "horizontal velocity vx", \
     data using (column(col_clock)):(radius * column(col_spin)) skip 1 with steps \
       lw 2 lc rgb "#d05000" title "spin as a velocity, R ω"

set title "Energy of the horizontal motion and the spin, per unit mass"
set ylabel "energy / mass (J/kg)"
set yrange [0:*]
plot data using (column(col_clock)):(horizontal_energy(col_vx)) skip 1 with steps \
       lw 2 lc rgb "#203080" title "motion: vx^2 / 2", \
     data using (column(col_clock)):(spin_energy(col_spin)) skip 1 with steps \
       lw 2 lc rgb "#d05000" title "spin: 0.4 (R ω)^2 / 2", \
     data using (column(col_clock)):(horizontal_energy(col_vx) + spin_energy(col_spin)) \
       skip 1 with steps lw 3 dt 3 lc rgb "black" title "sum"

unset multiplot
