// Iterations of the bundle adjustment on generated noisy networks of framing
// images (position and pointing solved, 6 parameters per image, radii
// solved, a priori sigmas of 1000 m on the position as the datum), beside
// Ceres on the same residuals, parameters and datum.
//
//   tavi_bench_bundle                      every case below
//   tavi_bench_bundle strip|grid|overlap IMAGES sparse|dense
//   tavi_bench_bundle propagation          the CHOLMOD cases of 200 and 800 images,
//                                          three times each, then error
//                                          propagation's growth
//   tavi_bench_bundle converge [ROWS COLUMNS]   the solve loop's grid (20 x 40)
//                                              to convergence beside Ceres with
//                                              ceres::Covariance
//
// Cases: strips (rows of 200 images 0.75 degrees apart, each image with 4
// neighbours; 800 images are four such strips) and grids (images 1.2 degrees
// apart, 8 neighbours), of 200 and 800 images, on the CHOLMOD path beside
// Ceres's SPARSE_SCHUR (SuiteSparse); the 200-image cases and a grid of 400
// (rank 2,400) also on the dense path beside DENSE_SCHUR. The strips and
// grids see each point in 2 to 4 images; overlapping grids (images 0.75
// degrees apart both ways, each point in 3 to 8 images, as users' networks
// have them) of 200 and 800 images run on the CHOLMOD path too.
//
// Printed per case: the network (points, measures per point), the set-up,
// the first iteration and the mean of the later ones by phase, error
// propagation, peak memory above the state before the solve, CHOLMOD's
// fill (entries of L) and flops, and Ceres's time per step (its linear
// solver's share beside), its peak memory and its final sigma0. Ceres is
// given one thread for its own work, as the adjustment has, and a trust
// region so wide that its steps are Gauss-Newton steps; CHOLMOD, which
// factors the sparse systems of both sides, runs OpenMP threads of its own
// (as many as OMP_NUM_THREADS or the processors the run is pinned to
// allow; the run prints which at its start), and the dense factorisation
// of each side runs on one thread. Ceres's image parameters are the a priori
// position's offset (km, J2000) and a small rotation of the a priori
// pointing; points are latitude, longitude (radians) and radius (km); both
// start from the adjustment's initial state and use its weights.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <sched.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <QDir>
#include <QFile>
#include <QString>

#include <ceres/ceres.h>
#include <ceres/rotation.h>
#include <suitesparse/cholmod.h>

#include "../ProcessStatus.h"
#include "BundleAdjust.h"
#include "BundleNetwork.h"
#include "Camera.h"
#include "CameraDistortionMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "LoopBenchNetwork.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;
using Tavi::Bench::processStatusKilobytes;

namespace {
  using Clock = std::chrono::steady_clock;

  double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  /**
   * The peak resident memory of a stretch of work above what was resident
   * at its start: free heap pages go back to the system first (so that the
   * work cannot reuse earlier work's pages unseen), then the kernel's
   * high-water mark is reset to the current size.
   */
  class PeakMemory {
    public:
      PeakMemory() {
        malloc_trim(0);
        QFile clear("/proc/self/clear_refs");
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
        m_start = processStatusKilobytes("VmRSS:");
      }
      double megabytes() const { return double(processStatusKilobytes("VmHWM:") - m_start) / 1024.0; }

    private:
      long m_start;
  };

  //! Sends standard output to /dev/null while it lives: the adjustment's progress lines.
  class Quiet {
    public:
      Quiet() {
        std::fflush(stdout);
        m_saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
      }
      ~Quiet() {
        std::fflush(stdout);
        dup2(m_saved, 1);
        close(m_saved);
      }

    private:
      int m_saved;
  };

  //! One image's state as the adjustment starts, as the camera computes it.
  struct ImageState {
    double spacecraft[3];  //!< body-fixed, km
    double toCamera[9];    //!< body-fixed to camera, row-major
    double toBody[9];      //!< J2000 to body-fixed, row-major
    double focal;          //!< signed focal length, mm
  };

  struct Observation {
    int image;
    int point;
    double x, y;  //!< measured focal-plane coordinates, mm
    double sqrtWeight;
  };

  //! The adjustment's initial state and observations, taken after its set-up.
  struct Problem {
    std::vector<ImageState> images;
    std::vector<std::array<double, 3>> points;  //!< latitude, longitude (rad), radius (km)
    std::vector<Observation> observations;
    std::vector<double> imageWeights;
    std::vector<BundleAdjust::PointVector> pointWeights;
    int degreesOfFreedom = 0;
  };

  Problem capture(BundleNetwork &net, BundleAdjust &bundle) {
    Problem problem;
    for (int i = 0; i < net.images().size(); i++) {
      Camera *camera = net.network().Camera(i);
      ImageState state;
      const std::vector<double> craft =
          camera->bodyRotation()->ReferenceVector(camera->instrumentPosition()->Coordinate());
      for (int k = 0; k < 3; k++) {
        state.spacecraft[k] = craft[size_t(k)];
        std::vector<double> e(3, 0.0);
        e[size_t(k)] = 1.0;
        const std::vector<double> column =
            camera->instrumentRotation()->ReferenceVector(camera->bodyRotation()->J2000Vector(e));
        const std::vector<double> body = camera->bodyRotation()->ReferenceVector(e);
        for (int r = 0; r < 3; r++) {
          state.toCamera[3 * r + k] = column[size_t(r)];
          state.toBody[3 * r + k] = body[size_t(r)];
        }
      }
      state.focal = camera->FocalLength() * camera->DistortionMap()->ZDirection();
      problem.images.push_back(state);
    }
    ControlNet &cnet = net.network();
    for (int p = 0; p < cnet.GetNumPoints(); p++) {
      const ControlPoint *point = cnet.GetPoint(p);
      const SurfacePoint ground = point->GetAdjustedSurfacePoint();
      problem.points.push_back({ground.GetLatitude().radians(), ground.GetLongitude().radians(),
                                ground.GetLocalRadius().kilometers()});
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        const ControlMeasure *measure = point->GetMeasure(j);
        problem.observations.push_back(
            {net.images().serialNumberIndex(measure->GetCubeSerialNumber()), p,
             measure->GetFocalPlaneMeasuredX(), measure->GetFocalPlaneMeasuredY(),
             1.0 / (1.4 * measure->Camera()->PixelPitch())});
      }
    }
    problem.imageWeights = bundle.ImageParameterWeights();
    problem.pointWeights = bundle.PointWeights();
    return problem;
  }

  //! One measure's weighted focal-plane residuals, as the adjustment's camera computes them.
  struct MeasureResidual {
    MeasureResidual(const ImageState &image, const Observation &observation)
        : m_image(image), m_observation(observation) {}

    template <typename T>
    bool operator()(const T *const imageParameters, const T *const point, T *residual) const {
      const T cosLatitude = cos(point[0]);
      const T ground[3] = {point[2] * cosLatitude * cos(point[1]),
                           point[2] * cosLatitude * sin(point[1]), point[2] * sin(point[0])};
      T look[3];
      for (int r = 0; r < 3; r++) {
        T offset = T(0.0);
        for (int k = 0; k < 3; k++) offset += m_image.toBody[3 * r + k] * imageParameters[k];
        look[r] = ground[r] - (m_image.spacecraft[r] + offset);
      }
      T camera[3];
      for (int r = 0; r < 3; r++) {
        camera[r] = T(0.0);
        for (int k = 0; k < 3; k++) camera[r] += m_image.toCamera[3 * r + k] * look[k];
      }
      T turned[3];
      ceres::AngleAxisRotatePoint(imageParameters + 3, camera, turned);
      const T scale = m_image.focal / turned[2];
      residual[0] = (turned[0] * scale - m_observation.x) * m_observation.sqrtWeight;
      residual[1] = (turned[1] * scale - m_observation.y) * m_observation.sqrtWeight;
      return true;
    }

    ImageState m_image;
    Observation m_observation;
  };

  //! A weighted offset of parameters from their start: the a priori constraints.
  struct Constraint {
    Constraint(std::vector<double> start, std::vector<double> sqrtWeights)
        : m_start(std::move(start)), m_sqrtWeights(std::move(sqrtWeights)) {}

    template <typename T>
    bool operator()(const T *const parameters, T *residual) const {
      for (size_t k = 0; k < m_start.size(); k++) {
        residual[k] = (parameters[k] - m_start[k]) * m_sqrtWeights[k];
      }
      return true;
    }

    std::vector<double> m_start;
    std::vector<double> m_sqrtWeights;
  };

  struct CeresFigures {
    double perStep = 0.0;
    double linearPerStep = 0.0;
    double setup = 0.0;
    int steps = 0;
    double sigma0 = 0.0;
    double peakMegabytes = 0.0;
  };

  //! One thread and a trust region so wide that the steps are Gauss-Newton steps.
  ceres::Solver::Options gaussNewton(bool sparse, int iterations, double functionTolerance,
                                     double parameterTolerance) {
    ceres::Solver::Options solver;
    solver.linear_solver_type = sparse ? ceres::SPARSE_SCHUR : ceres::DENSE_SCHUR;
    solver.sparse_linear_algebra_library_type = ceres::SUITE_SPARSE;
    solver.minimizer_type = ceres::TRUST_REGION;
    solver.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
    solver.initial_trust_region_radius = 1e16;
    solver.max_trust_region_radius = 1e32;
    solver.min_lm_diagonal = 1e-32;
    solver.max_num_iterations = iterations;
    solver.function_tolerance = functionTolerance;
    solver.gradient_tolerance = 1e-30;
    solver.parameter_tolerance = parameterTolerance;
    solver.num_threads = 1;
    solver.logging_type = ceres::SILENT;
    return solver;
  }

  CeresFigures solveWithCeres(const Problem &problem, bool sparse, int iterations) {
    PeakMemory memory;
    CeresFigures figures;
    std::vector<std::array<double, 6>> images(problem.images.size(), std::array<double, 6>{});
    std::vector<std::array<double, 3>> points = problem.points;
    ceres::Problem::Options options;
    ceres::Problem ceresProblem(options);
    for (const Observation &observation : problem.observations) {
      auto *cost = new ceres::AutoDiffCostFunction<MeasureResidual, 2, 6, 3>(
          new MeasureResidual(problem.images[size_t(observation.image)], observation));
      ceresProblem.AddResidualBlock(cost, nullptr, images[size_t(observation.image)].data(),
                                    points[size_t(observation.point)].data());
    }
    // The image weights are those of one image's parameters in order; the
    // pointing ones must be 0 here, since the rotations are not Tavi's angles.
    std::vector<double> imageSqrt, imageStart;
    for (size_t k = 0; k < 6 && k < problem.imageWeights.size(); k++) {
      imageSqrt.push_back(std::sqrt(std::max(0.0, problem.imageWeights[k])));
      imageStart.push_back(0.0);
    }
    for (auto &image : images) {
      auto *cost = new ceres::AutoDiffCostFunction<Constraint, 6, 6>(
          new Constraint(imageStart, imageSqrt));
      ceresProblem.AddResidualBlock(cost, nullptr, image.data());
    }
    for (size_t p = 0; p < points.size() && p < problem.pointWeights.size(); p++) {
      std::vector<double> sqrtWeights;
      bool any = false;
      for (size_t k = 0; k < 3; k++) {
        const double w = problem.pointWeights[p](k);
        sqrtWeights.push_back(w > 0.0 ? std::sqrt(w) : 0.0);
        any = any || w > 0.0;
      }
      if (!any) continue;
      auto *cost = new ceres::AutoDiffCostFunction<Constraint, 3, 3>(new Constraint(
          std::vector<double>(points[p].begin(), points[p].end()), sqrtWeights));
      ceresProblem.AddResidualBlock(cost, nullptr, points[p].data());
    }

    const ceres::Solver::Options solver = gaussNewton(sparse, iterations, 1e-16, 1e-16);
    ceres::Solver::Summary summary;
    ceres::Solve(solver, &ceresProblem, &summary);
    figures.steps = summary.num_successful_steps + summary.num_unsuccessful_steps;
    figures.perStep = summary.minimizer_time_in_seconds / std::max(1, figures.steps);
    figures.linearPerStep = summary.linear_solver_time_in_seconds / std::max(1, figures.steps);
    figures.setup = summary.preprocessor_time_in_seconds;
    figures.sigma0 = std::sqrt(2.0 * summary.final_cost / problem.degreesOfFreedom);
    figures.peakMegabytes = memory.megabytes();
    return figures;
  }

  //! Times of one iteration's phases, seconds.
  struct Phases {
    double formation = 0.0, solve = 0.0, corrections = 0.0, residuals = 0.0;
    double total() const { return formation + solve + corrections + residuals; }
    void add(const Phases &o) {
      formation += o.formation;
      solve += o.solve;
      corrections += o.corrections;
      residuals += o.residuals;
    }
  };

  /**
   * The parts of CHOLMOD's solve, timed on the adjustment's triplet by a
   * workspace of the benchmark's own with the adjustment's settings, after
   * the adjustment has solved the same system.
   */
  struct CholmodParts {
    double triplet = 0.0, analysis = 0.0, factorisation = 0.0, solve = 0.0;
  };

  CholmodParts timeCholmodParts(BundleAdjust &bundle) {
    CholmodParts parts;
    Clock::time_point start = Clock::now();
    bundle.loadCholmodTriplet();
    parts.triplet = seconds(start);
    cholmod_common common;
    cholmod_start(&common);
    common.nmethods = 1;
    common.method[0].ordering = CHOLMOD_AMD;
    common.print = 0;
    cholmod_triplet *triplet = const_cast<cholmod_triplet *>(bundle.CholmodTriplet());
    start = Clock::now();
    cholmod_sparse *normal = cholmod_triplet_to_sparse(triplet, triplet->nnz, &common);
    cholmod_factor *factor = cholmod_analyze(normal, &common);
    parts.analysis = seconds(start);
    start = Clock::now();
    cholmod_factorize(normal, factor, &common);
    parts.factorisation = seconds(start);
    cholmod_dense *b = cholmod_ones(normal->nrow, 1, CHOLMOD_REAL, &common);
    start = Clock::now();
    cholmod_dense *x = cholmod_solve(CHOLMOD_A, factor, b, &common);
    parts.solve = seconds(start);
    cholmod_free_dense(&x, &common);
    cholmod_free_dense(&b, &common);
    cholmod_free_factor(&factor, &common);
    cholmod_free_sparse(&normal, &common);
    cholmod_finish(&common);
    return parts;
  }

  BundleNetworkConfiguration configuration(const QString &shape, int images) {
    BundleNetworkConfiguration config;
    config.name = shape + QString::number(images);
    config.measureNoise = 0.1;
    config.pointingError = 1.0e-3;
    config.positionError = 0.5;
    config.cmatrixSolveType = 1;
    config.positionSolveType = 1;
    // About 100 points in each image's 1.73-degree footprint.
    config.pointSpacing = 0.17;
    if (shape == "overlap") {
      config.rows = images == 200 ? 10 : 20;
      config.columns = images / config.rows;
      config.columnStep = 0.75;
      config.rowStep = 0.75;
    }
    else if (shape == "strip") {
      config.columns = 200;
      config.rows = images / 200;
      config.columnStep = 0.75;
      // Strips farther apart than a footprint do not see each other.
      config.rowStep = 2.5;
    }
    else {
      config.rows = images == 200 ? 10 : 20;
      config.columns = images / config.rows;
      config.columnStep = 1.2;
      config.rowStep = 1.2;
    }
    return config;
  }

  //! The CHOLMOD path's error propagation processor time of each case (one thread, so steadier
  //! than the wall time under load; the least of its runs), by shape and image count.
  std::map<std::pair<QString, int>, double> propagationSeconds;

  //! Error propagation at 800 images over 200, for each shape run at both.
  void printPropagationGrowth() {
    for (const char *shape : {"strip", "grid", "overlap"}) {
      auto small = propagationSeconds.find({shape, 200});
      auto large = propagationSeconds.find({shape, 800});
      if (small == propagationSeconds.end() || large == propagationSeconds.end()) continue;
      std::printf("error propagation, %s: %.3f processor s at 200 images, %.3f at 800: %.1f times "
                  "(goal: at most 5)\n",
                  shape, small->second, large->second, large->second / small->second);
    }
  }

  void runCase(const QString &shape, int images, bool sparse) {
    const BundleNetworkConfiguration config = configuration(shape, images);
    TemporaryFolder folder;
    Clock::time_point start = Clock::now();
    BundleNetwork net(folder.path(), config);
    const double generation = seconds(start);

    ControlNet &cnet = net.network();
    long measures = 0;
    int fewest = 1 << 30, most = 0;
    for (int p = 0; p < cnet.GetNumPoints(); p++) {
      const int n = cnet.GetPoint(p)->GetNumMeasures();
      measures += n;
      fewest = std::min(fewest, n);
      most = std::max(most, n);
    }
    std::printf("\n== %s of %d images, %s path ==\n", shape.toLatin1().constData(), images,
                sparse ? "CHOLMOD" : "dense");
    std::printf("network: %d points, %ld measures (%.1f points an image, %d to %d measures a "
                "point, mean %.2f); generated in %.1f s\n",
                cnet.GetNumPoints(), measures, double(measures) / images, fewest, most,
                double(measures) / cnet.GetNumPoints(), generation);

    std::unique_ptr<PeakMemory> memory = std::make_unique<PeakMemory>();
    std::unique_ptr<BundleAdjust> bundle;
    Problem problem;
    double setup = 0.0;
    {
      Quiet quiet;
      start = Clock::now();
      bundle = std::make_unique<BundleAdjust>(cnet, net.images(), net.held(), false);
      bundle->SetSolutionMethod(sparse ? "SPARSE" : "SPECIALK");
      bundle->SetDecompositionMethod(sparse ? BundleAdjust::CHOLMOD : BundleAdjust::SPECIALK);
      bundle->SetSolveRadii(true);
      bundle->SetGlobalLatitudeAprioriSigma(-1.0);
      bundle->SetGlobalLongitudeAprioriSigma(-1.0);
      bundle->SetGlobalRadiusAprioriSigma(-1.0);
      bundle->SetSolveCmatrix(BundleAdjust::CmatrixAngles);
      bundle->SetSolveSpacecraftPosition(BundleAdjust::PositionOnly);
      bundle->SetSpacecraftPositionSigma(0, 1000.0);
      bundle->beginSolve();
      setup = seconds(start);
      problem = capture(net, *bundle);
    }

    // The iterations as the adjustment's own iteration runs them, each phase timed.
    std::vector<Phases> phases;
    std::vector<CholmodParts> parts;
    double sigma0 = 0.0, previous = -1.0;
    for (int iteration = 1; iteration <= 10; iteration++) {
      Quiet quiet;
      bundle->SetIteration(iteration);
      if (iteration > 1) {
        if (sparse) {
          const_cast<SparseBlockMatrix &>(bundle->SparseNormals()).zeroBlocks();
        }
        else {
          const_cast<BundleAdjust::SymmetricMatrix &>(bundle->Normals()).clear();
        }
      }
      Phases phase;
      start = Clock::now();
      bundle->formNormalEquations();
      phase.formation = seconds(start);
      start = Clock::now();
      bundle->solveSystem();
      phase.solve = seconds(start);
      if (sparse && iteration > 1) parts.push_back(timeCholmodParts(*bundle));
      start = Clock::now();
      bundle->applyParameterCorrections();
      phase.corrections = seconds(start);
      start = Clock::now();
      const double vtpv = bundle->ComputeResiduals();
      phase.residuals = seconds(start);
      phases.push_back(phase);
      const int dof = bundle->NumberObservations() + bundle->NumberConstrainedPointParameters() +
                      bundle->NumberConstrainedImageParameters() -
                      bundle->NumberUnknownParameters();
      problem.degreesOfFreedom = dof;
      sigma0 = std::sqrt(vtpv / dof);
      if (std::fabs(previous - sigma0) <= 1e-10 * sigma0) break;
      previous = sigma0;
    }
    const double solveMemory = memory->megabytes();
    const double lnz = bundle->CholmodCommon().lnz;
    const size_t stored = sparse && bundle->CholmodTriplet() ? bundle->CholmodTriplet()->nnz : 0;
    const double flops = bundle->CholmodCommon().fl;

    // Error propagation needs the body's radii on the adjusted points.
    const Distance radius(BundleNetwork::Radius, Distance::Kilometers);
    for (int p = 0; p < cnet.GetNumPoints(); p++) {
      SurfacePoint adjusted = cnet.GetPoint(p)->GetAdjustedSurfacePoint();
      adjusted.SetRadii(radius, radius, radius);
      cnet.GetPoint(p)->SetAdjustedSurfacePoint(adjusted);
    }
    double propagation = 0.0;
    double propagationProcessor = 0.0;
    {
      Quiet quiet;
      start = Clock::now();
      const std::clock_t processorStart = std::clock();
      bundle->errorPropagation();
      propagation = seconds(start);
      propagationProcessor = double(std::clock() - processorStart) / CLOCKS_PER_SEC;
    }
    if (sparse) {
      auto known = propagationSeconds.emplace(std::make_pair(shape, images), propagationProcessor);
      known.first->second = std::min(known.first->second, propagationProcessor);
    }
    const double peak = memory->megabytes();

    Phases later;
    for (size_t i = 1; i < phases.size(); i++) later.add(phases[i]);
    const double n = std::max<double>(1.0, double(phases.size()) - 1.0);
    std::printf("Tavi: rank %d, %zu iterations, set-up %.3f s, sigma0 %.9g\n", bundle->Rank(),
                phases.size(), setup, sigma0);
    std::printf("  iteration 1:   formation %.4f  solve %.4f  corrections %.4f  residuals %.4f"
                "  = %.4f s\n",
                phases[0].formation, phases[0].solve, phases[0].corrections, phases[0].residuals,
                phases[0].total());
    std::printf("  later (mean):  formation %.4f  solve %.4f  corrections %.4f  residuals %.4f"
                "  = %.4f s\n",
                later.formation / n, later.solve / n, later.corrections / n, later.residuals / n,
                later.total() / n);
    if (sparse && !parts.empty()) {
      CholmodParts mean;
      for (const CholmodParts &p : parts) {
        mean.triplet += p.triplet / double(parts.size());
        mean.analysis += p.analysis / double(parts.size());
        mean.factorisation += p.factorisation / double(parts.size());
        mean.solve += p.solve / double(parts.size());
      }
      std::printf("  the solve's parts (mean): triplet %.4f  analysis %.4f  factorisation %.4f"
                  "  solve %.5f s\n",
                  mean.triplet, mean.analysis, mean.factorisation, mean.solve);
      std::printf("  CHOLMOD: %.0f entries in L (%.2f x the %zu of the upper triangle), "
                  "%.3g flops\n",
                  lnz, lnz / double(std::max<size_t>(1, stored)), stored, flops);
    }
    std::printf("  error propagation %.3f s (processor %.3f s); peak memory above the start "
                "%.1f MB (solve), %.1f MB (with error propagation)\n",
                propagation, propagationProcessor, solveMemory, peak);

    const CeresFigures ceres = solveWithCeres(problem, sparse, int(phases.size()) + 2);
    const double tavi = later.total() / n;
    std::printf("Ceres %s: %d steps, %.4f s a step (linear solver %.4f), preprocessing %.3f s, "
                "peak memory %.1f MB, sigma0 %.9g\n",
                sparse ? "SPARSE_SCHUR" : "DENSE_SCHUR", ceres.steps, ceres.perStep,
                ceres.linearPerStep, ceres.setup, ceres.peakMegabytes, ceres.sigma0);
    std::printf("Tavi / Ceres time a step: %.2f; sigma0 relative difference %.2g\n",
                tavi / ceres.perStep, std::fabs(sigma0 - ceres.sigma0) / sigma0);
    std::fflush(stdout);
  }
}

namespace {
  //! The frame rotation by an angle about axis 1 or 3 (the toolkit's rotate).
  template <typename T>
  void frameRotation(const T &angle, int axis, T r[9]) {
    const T c = cos(angle), s = sin(angle);
    const T zero(0.0), one(1.0);
    if (axis == 3) {
      const T m[9] = {c, s, zero, -s, c, zero, zero, zero, one};
      std::copy(m, m + 9, r);
    }
    else {
      const T m[9] = {one, zero, zero, zero, c, s, zero, -s, c};
      std::copy(m, m + 9, r);
    }
  }

  template <typename T, typename U>
  void multiply(const T a[9], const U b[9], T r[9]) {
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
      }
    }
  }

  //! The adjustment's pointing of an image from its three angles: the
  //! rotation's Euler axes 3, 1, 3 (angle 3 about z after angle 2 about x
  //! after angle 1 about z).
  template <typename T>
  void pointingMatrix(const T *angles, T m[9]) {
    T first[9], second[9], third[9], partial[9];
    frameRotation(angles[0], 3, first);
    frameRotation(angles[1], 1, second);
    frameRotation(angles[2], 3, third);
    multiply(second, first, partial);
    multiply(third, partial, m);
  }

  /**
   * One measure's weighted focal-plane residuals with the adjustment's own
   * parameters: the three pointing angles of the image (the spacecraft
   * position is not solved) and the point's latitude, longitude and radius.
   */
  struct AngleResidual {
    AngleResidual(const double fixed[9], const ImageState &image, const Observation &observation)
        : m_image(image), m_observation(observation) {
      std::copy(fixed, fixed + 9, m_fixed);
    }

    template <typename T>
    bool operator()(const T *const angles, const T *const point, T *residual) const {
      const T cosLatitude = cos(point[0]);
      const T ground[3] = {point[2] * cosLatitude * cos(point[1]),
                           point[2] * cosLatitude * sin(point[1]), point[2] * sin(point[0])};
      T pointing[9], toCamera[9];
      pointingMatrix(angles, pointing);
      multiply(pointing, m_fixed, toCamera);
      T camera[3];
      for (int r = 0; r < 3; r++) {
        camera[r] = T(0.0);
        for (int k = 0; k < 3; k++) {
          camera[r] += toCamera[3 * r + k] * (ground[k] - m_image.spacecraft[k]);
        }
      }
      const T scale = m_image.focal / camera[2];
      residual[0] = (camera[0] * scale - m_observation.x) * m_observation.sqrtWeight;
      residual[1] = (camera[1] * scale - m_observation.y) * m_observation.sqrtWeight;
      return true;
    }

    double m_fixed[9];  //!< the a priori pointing's inverse times body-fixed to camera
    ImageState m_image;
    Observation m_observation;
  };

  double cpuSeconds(std::clock_t start) { return double(std::clock() - start) / CLOCKS_PER_SEC; }

  //! Largest and root-mean-square relative difference of pairs.
  struct Agreement {
    double worst = 0.0, sumSquares = 0.0;
    long count = 0;
    void add(double tavi, double peer) {
      const double relative = std::fabs(tavi - peer) / std::max(std::fabs(peer), 1e-300);
      worst = std::max(worst, relative);
      sumSquares += relative * relative;
      count++;
    }
    double rms() const { return count ? std::sqrt(sumSquares / double(count)) : 0.0; }
  };

  /**
   * The loop's benchmark network solved to convergence twice: by
   * SolveCholesky with error propagation and its reports, and by Ceres
   * from the same start with the same residuals, weights, parameters and
   * convergence (sigma0 settled to the adjustment's threshold), then
   * ceres::Covariance of every image and point block. Prints both times,
   * the machine's load and how far the solutions and sigmas differ.
   */
  void runConverged(int rows, int columns) {
    const BundleNetworkConfiguration config = loopBenchConfiguration(rows, columns);
    TemporaryFolder taviFolder, startFolder, reports;
    BundleNetwork net(taviFolder.path(), config);
    BundleNetwork startNet(startFolder.path(), config);
    const double threshold = 1e-8;
    auto adjust = [threshold](BundleNetwork &n) { return loopBenchAdjustment(n, threshold); };
    std::printf("\n== grid of %d x %d images solved to convergence, %d measures ==\n", rows,
                columns, net.network().GetNumValidMeasures());

    // The start, from a copy of the network set up as the solve sets it up.
    Problem problem;
    std::vector<std::array<double, 3>> startAngles;
    std::vector<std::array<double, 9>> fixed;
    {
      Quiet quiet;
      std::unique_ptr<BundleAdjust> start = adjust(startNet);
      start->beginSolve();
      problem = capture(startNet, *start);
      double mismatch = 0.0;
      for (int i = 0; i < startNet.images().size(); i++) {
        SpiceRotation *rotation = startNet.network().Camera(i)->instrumentRotation();
        std::vector<double> a1, a2, a3;
        rotation->GetPolynomial(a1, a2, a3);
        const std::array<double, 3> angles{a1[0], a2[0], a3[0]};
        double m[9];
        pointingMatrix(angles.data(), m);
        const std::vector<double> matrix = rotation->Matrix();
        for (size_t k = 0; k < 9; k++) mismatch = std::max(mismatch, std::fabs(matrix[k] - m[k]));
        // fixed = m^T toCamera, so that m(angles) fixed is body-fixed to camera.
        std::array<double, 9> f{};
        for (int r = 0; r < 3; r++) {
          for (int c = 0; c < 3; c++) {
            for (int k = 0; k < 3; k++) {
              f[size_t(3 * r + c)] += m[3 * k + r] * problem.images[size_t(i)].toCamera[3 * k + c];
            }
          }
        }
        startAngles.push_back(angles);
        fixed.push_back(f);
      }
      std::fprintf(stderr, "pointing from the angles beside the camera's: %.2g\n", mismatch);
    }

    // Tavi: the whole solve, then its statistics and reports timed again apart.
    std::unique_ptr<BundleAdjust> bundle = adjust(net);
    bundle->SetErrorPropagation(true);
    const QString old = QDir::currentPath();
    QDir::setCurrent(reports.path());
    Clock::time_point wall = Clock::now();
    std::clock_t cpu = std::clock();
    {
      Quiet quiet;
      bundle->SolveCholesky();
    }
    const double taviWall = seconds(wall), taviCpu = cpuSeconds(cpu);
    double statistics = 0.0, report = 0.0;
    {
      Quiet quiet;
      cpu = std::clock();
      bundle->WrapUp();
      statistics = cpuSeconds(cpu);
      cpu = std::clock();
      bundle->OutputWithErrorPropagation();
      bundle->OutputPointsCSV();
      bundle->OutputImagesCSV();
      bundle->OutputResiduals();
      report = cpuSeconds(cpu);
    }
    QDir::setCurrent(old);

    // Ceres from the same start.
    wall = Clock::now();
    cpu = std::clock();
    std::vector<std::array<double, 3>> angles = startAngles;
    std::vector<std::array<double, 3>> points = problem.points;
    ceres::Problem ceresProblem;
    for (const Observation &observation : problem.observations) {
      const size_t i = size_t(observation.image);
      auto *cost = new ceres::AutoDiffCostFunction<AngleResidual, 2, 3, 3>(
          new AngleResidual(fixed[i].data(), problem.images[i], observation));
      ceresProblem.AddResidualBlock(cost, nullptr, angles[i].data(),
                                    points[size_t(observation.point)].data());
    }
    bool constrained = false;
    for (double w : problem.imageWeights) constrained = constrained || w > 0.0;
    if (constrained) {
      std::vector<double> sqrtWeights;
      for (double w : problem.imageWeights) sqrtWeights.push_back(std::sqrt(std::max(0.0, w)));
      for (size_t i = 0; i < angles.size(); i++) {
        auto *cost = new ceres::AutoDiffCostFunction<Constraint, 3, 3>(new Constraint(
            std::vector<double>(angles[i].begin(), angles[i].end()), sqrtWeights));
        ceresProblem.AddResidualBlock(cost, nullptr, angles[i].data());
      }
    }
    const int dof = bundle->DegreesOfFreedom();
    // sigma0 = sqrt(2 cost / dof): a change of sigma0 by the threshold is a
    // relative change of the cost by twice the threshold over sigma0.
    const ceres::Solver::Options solver =
        gaussNewton(true, 50, 2.0 * threshold / bundle->Sigma0(), 1e-30);
    ceres::Solver::Summary summary;
    ceres::Solve(solver, &ceresProblem, &summary);
    const double solveWall = seconds(wall), solveCpu = cpuSeconds(cpu);
    const double ceresSigma0 = std::sqrt(2.0 * summary.final_cost / dof);

    wall = Clock::now();
    cpu = std::clock();
    ceres::Covariance::Options covarianceOptions;
    covarianceOptions.num_threads = 1;
    ceres::Covariance covariance(covarianceOptions);
    std::vector<std::pair<const double *, const double *>> blocks;
    for (auto &a : angles) blocks.emplace_back(a.data(), a.data());
    for (auto &p : points) blocks.emplace_back(p.data(), p.data());
    const bool computed = covariance.Compute(blocks, &ceresProblem);
    const double covarianceWall = seconds(wall), covarianceCpu = cpuSeconds(cpu);

    Agreement imageSigmas, pointSigmas[3];
    double worstAngle = 0.0, worstPoint = 0.0;
    for (size_t i = 0; i < angles.size(); i++) {
      SpiceRotation *rotation = net.network().Camera(int(i))->instrumentRotation();
      std::vector<double> a1, a2, a3;
      rotation->GetPolynomial(a1, a2, a3);
      const double tavi[3] = {a1[0], a2[0], a3[0]};
      double c[9];
      if (computed) covariance.GetCovarianceBlock(angles[i].data(), angles[i].data(), c);
      for (size_t k = 0; k < 3; k++) {
        double d = std::fabs(tavi[k] - angles[i][k]);
        d = std::min(d, std::fabs(d - 2.0 * M_PI));
        worstAngle = std::max(worstAngle, d);
        if (computed) {
          imageSigmas.add(std::sqrt(bundle->ImageAdjustedSigmas()[i](k)) * bundle->Sigma0(),
                          std::sqrt(c[4 * k]) * ceresSigma0);
        }
      }
    }
    for (size_t p = 0; p < points.size(); p++) {
      const SurfacePoint adjusted = net.network().GetPoint(int(p))->GetAdjustedSurfacePoint();
      double longitude = adjusted.GetLongitude().radians() - points[p][1];
      longitude -= 2.0 * M_PI * std::round(longitude / (2.0 * M_PI));
      worstPoint = std::max({worstPoint,
                             std::fabs(adjusted.GetLatitude().radians() - points[p][0]) * 3396.19,
                             std::fabs(longitude) * 3396.19,
                             std::fabs(adjusted.GetLocalRadius().kilometers() - points[p][2])});
      if (computed) {
        double c[9];
        covariance.GetCovarianceBlock(points[p].data(), points[p].data(), c);
        // Ground distances: the surface point keeps its longitude sigma as
        // an angle its own way, but gives the meters back as they were set.
        const double meters = BundleNetwork::Radius * 1000.0;
        pointSigmas[0].add(adjusted.GetLatSigmaDistance().meters(),
                           std::sqrt(c[0]) * ceresSigma0 * meters);
        pointSigmas[1].add(adjusted.GetLonSigmaDistance().meters(),
                           std::sqrt(c[4]) * ceresSigma0 * meters *
                               std::cos(adjusted.GetLatitude().radians()));
        pointSigmas[2].add(adjusted.GetLocalRadiusSigma().kilometers(), std::sqrt(c[8]) * ceresSigma0);
      }
    }

    std::printf("Tavi SolveCholesky: %d iterations, sigma0 %.12g; wall %.2f s, processor %.2f s "
                "(iterations %.2f, error propagation %.2f); statistics %.3f s, reports %.3f s\n",
                bundle->Iteration(), bundle->Sigma0(), taviWall, taviCpu,
                bundle->ElapsedTime() - bundle->ErrorPropagationElapsedTime(),
                bundle->ErrorPropagationElapsedTime(), statistics, report);
    std::printf("Ceres SPARSE_SCHUR: %d steps, sigma0 %.12g; wall %.2f s, processor %.2f s; "
                "Covariance (%s, %zu blocks): %s, wall %.2f s, processor %.2f s\n",
                summary.num_successful_steps + summary.num_unsuccessful_steps, ceresSigma0,
                solveWall, solveCpu,
                covarianceOptions.algorithm_type == ceres::SPARSE_QR ? "SPARSE_QR" : "other",
                blocks.size(), computed ? "computed" : "FAILED", covarianceWall, covarianceCpu);
    std::printf("agreement: sigma0 %.2g relative; angles %.2g rad, points %.2g km apart at "
                "most\n",
                std::fabs(bundle->Sigma0() - ceresSigma0) / ceresSigma0, worstAngle, worstPoint);
    std::printf("  sigmas, relative difference at most and rms: images %.2g, %.2g; point "
                "latitudes %.2g, %.2g; longitudes %.2g, %.2g; radii %.2g, %.2g\n",
                imageSigmas.worst, imageSigmas.rms(), pointSigmas[0].worst, pointSigmas[0].rms(),
                pointSigmas[1].worst, pointSigmas[1].rms(), pointSigmas[2].worst,
                pointSigmas[2].rms());
    std::fflush(stdout);
  }
}

namespace {
  //! The threads CHOLMOD's OpenMP loops may take in this run, on both sides.
  void printCholmodThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int processors =
        sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    const char *chosen = std::getenv("OMP_NUM_THREADS");
    std::printf("CHOLMOD (both sides): OpenMP threads %s%s, %d processors allowed; the adjustment "
                "and Ceres run one thread of their own each\n",
                chosen ? "OMP_NUM_THREADS=" : "unset, up to the processors allowed",
                chosen ? chosen : "", processors);
  }
}

int main(int argc, char **argv) {
  TestEnvironment environment;
  QFile load("/proc/loadavg");
  if (load.open(QIODevice::ReadOnly)) std::printf("load average: %s", load.readAll().constData());
  printCholmodThreads();
  if (argc >= 2 && std::strcmp(argv[1], "converge") == 0) {
    runConverged(argc >= 4 ? std::atoi(argv[2]) : 20, argc >= 4 ? std::atoi(argv[3]) : 40);
    load.close();
    if (load.open(QIODevice::ReadOnly)) std::printf("load average: %s", load.readAll().constData());
    return 0;
  }
  if (argc == 4) {
    runCase(argv[1], std::atoi(argv[2]), std::strcmp(argv[3], "dense") != 0);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "propagation") == 0) {
    // Three runs of each: the 200-image cases take a few hundredths of a second.
    for (const char *shape : {"strip", "grid", "overlap"}) {
      for (int run = 0; run < 3; run++) {
        runCase(shape, 200, true);
        runCase(shape, 800, true);
      }
    }
    printPropagationGrowth();
    return 0;
  }
  runCase("strip", 200, true);
  runCase("grid", 200, true);
  runCase("strip", 200, false);
  runCase("grid", 200, false);
  runCase("grid", 400, false);
  runCase("strip", 800, true);
  runCase("grid", 800, true);
  runCase("overlap", 200, true);
  runCase("overlap", 800, true);
  printPropagationGrowth();
  return 0;
}
